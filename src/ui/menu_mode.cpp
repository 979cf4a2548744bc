/*
 * Builds and runs a menu screen. Entries gathered before Start are laid out by Start as floating
 * labels and text buttons in a fresh entity manager and button group. Tick turns the mouse into
 * presses and clicks through the group, and Draw updates hover before painting the backdrop, title
 * and entities. OnMessage routes each button's message to the callback target or to OnButton.
 * AskQuestion and AskYesNo assemble such a menu over a redraw of the current top mode.
 */
#include "ui/menu_mode.h"

#include "app/game.h"
#include "foundation/output_stream.h"
#include "scene/effects.h"
#include "scene/graphics_adapters.h"

namespace Bounzel {

namespace {
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
}  // namespace

CMenuMode::CMenuMode() {
    // If the image cannot be created the backdrop has no pixels, and Draw and Redraw skip it.
    if (m_backdrop.Create(kScreenWidth, kScreenHeight, Norv::BGRA_8888)) m_backdrop.Clear(Norv::CColour(0, 0, 0, 255));
}

CMenuMode::~CMenuMode() = default;

void CMenuMode::AddLabel(std::string_view text) {
    // Labels never enter the button group, so FindButton cannot return one.
    m_entries.push_back(CButtonDef{Norv::CString(text), -1, CButtonDef::kLabel});
}

void CMenuMode::AddButton(std::string_view text, int id) {
    m_entries.push_back(CButtonDef{Norv::CString(text), id, CButtonDef::kButton});
}

CTextButton* CMenuMode::FindButton(int id) {
    for (CButton* button : m_buttons.GetButtons())
        if (button->GetId() == id) return dynamic_cast<CTextButton*>(button);
    return nullptr;
}

void CMenuMode::Start() {
    // A menu pushed a second time is laid out afresh.
    m_scene.Entities().Clear();
    // The group is replaced so that it holds no handles to the buttons Clear just removed.
    m_buttons = CButtonGroup();

    const IFont* font = m_scene.Fonts().Game();
    const int height = font->GetHeight();
    const int spacing = m_rowSpacing == -1 ? height : m_rowSpacing;
    const int top = m_title.IsEmpty() ? 0 : kTitleSpace;
    const int count = static_cast<int>(m_entries.size());
    // Centres the rows on the free height, pen on half a font height down. Example: height 30,
    // spacing 70, no title, three entries: (480 - 140) / 2 + 15 = 185, so rows 185, 255, 325.
    int y = (kScreenHeight - top - (count - 1) * spacing) / 2 + top + height / 2;
    for (const CButtonDef& entry : m_entries) {
        const int x = (kScreenWidth - font->GetTextWidth(entry.text.View())) / 2;
        if (entry.kind == CButtonDef::kLabel) {
            new CFloatingTextEntity(m_scene.Entities(), font, entry.text, kWhite, x, y, -1.0f, 0.0f, false);
        } else if (entry.kind == CButtonDef::kButton) {
            // The menu's own handle is the target, so clicks come back through OnMessage.
            auto* button = new CTextButton(m_scene.Entities(), GetHandle(), font, x, y, entry.text.View(), kGreen);
            button->SetId(entry.id);
            m_buttons.Add(button);
        } else {
            // Other kinds take no row: continue skips the y step.
            continue;
        }
        y += spacing;
    }
    m_scene.AddPointer();
}

bool CMenuMode::StepPointer(int dx, int dy, int& x, int& y) { return m_buttons.StepFrom(dx, dy, x, y); }

bool CMenuMode::Tick(double time) {
    if (const CGame* game = GetGame()) {
        const int x = game->GetMouseX(), y = game->GetMouseY();
        // The group is told the button state every tick, as it expects.
        m_buttons.SetPressed(x, y, game->IsButtonDown(1));
        // Click runs only on the tick of a release over a button; it may close the menu.
        if (m_buttons.IsOverAny(x, y) && game->IsButtonReleased(1)) m_buttons.Click(x, y);
    }
    m_scene.Entities().UpdateAll(time);
    return true;
}

void CMenuMode::Draw(Norv::CImage& image) {
    // Hover is updated once a frame before painting, as the group requires.
    if (const CGame* game = GetGame()) m_buttons.UpdateHover(game->GetMouseX(), game->GetMouseY());
    if (m_backdrop.HasPixels()) image.CopyToPosition(m_backdrop, 0, 0);
    CFrameCanvas canvas(image);
    if (!m_title.IsEmpty()) {
        const IFont* title = m_scene.Fonts().Title();
        // The spaced width centres the title across the screen.
        const int width = SpacedTextWidth(*title, m_title.View(), kTitleSpacing);
        canvas.DrawSpacedText(*title, m_title.View(), (kScreenWidth - width) / 2, kTitleY, kWhite, 255, kBlendNormal,
                              kTitleSpacing);
    }
    m_scene.Entities().DrawAll(canvas);
}

void CMenuMode::Redraw(Norv::CImage& image) {
    if (m_backdrop.HasPixels()) image.CopyToPosition(m_backdrop, 0, 0);
    // No buttons or title here, so a question opened over this menu gets a plain picture behind
    // it.
    if (CGame* game = GetGame()) game->DrawOverlay(image, false);
}

bool CMenuMode::QuitRequest() {
    SetFinished();
    return true;
}

uint32_t CMenuMode::OnMessage(Norv::CMessage& message) {
    // Only button messages are handled; the cast filters out the rest.
    auto* click = dynamic_cast<CButtonMsg*>(&message);
    if (!click) return Norv::kMessageNotHandled;
    if (!m_callbackTarget.IsNull()) {
        try {
            // The target's answer is returned as it is; the flag check below applies only without
            // a target.
            return Norv::SendTo(m_callbackTarget, message);
        } catch (const Norv::CStaleHandle&) {
            // A stale handle means the target is gone, so the menu closes itself.
            Norv::LogLine("CMenuMode: the owner of the menu no longer exists; closing it");
            SetFinished();
            return Norv::kMessageNotHandled;
        }
    }
    // Without a target, only messages whose flag is 0 reach OnButton.
    if (click->GetFlag() != 0) return Norv::kMessageNotHandled;
    if (CButton* button = click->GetButton()) OnButton(*button);
    return Norv::kMessageHandled;
}

CMenuMode* AskQuestion(Norv::CMessageObject& owner, std::string_view question,
                       const std::vector<Norv::CString>& answers, int firstId) {
    auto* menu = new CMenuMode();
    if (CGame* game = GetGame())
        if (CMode* top = game->GetTopMode()) top->Redraw(menu->GetBackdrop());
    menu->SetCallbackTarget(owner.GetHandle());
    menu->AddLabel(question);
    // With firstId 10 and the answers Yes and No, the buttons get ids 10 and 11.
    for (size_t i = 0; i < answers.size(); ++i) menu->AddButton(answers[i].View(), firstId + static_cast<int>(i));
    menu->SetRowSpacing(CMenuMode::kQuestionRowSpacing);
    return menu;
}

CMenuMode* AskYesNo(Norv::CMessageObject& owner, std::string_view question, int firstId) {
    return AskQuestion(owner, question, {Norv::CString("Yes"), Norv::CString("No")}, firstId);
}

}  // namespace Bounzel
