#pragma once
// CMenuMode: a ready-made screen of choices: a vertical, centred list of text buttons and
// labels over a frozen picture of the screen it was opened from, with an optional title.
// It serves the in-game menu and every yes/no question of the game.
//
// It is built before it is pushed (entries, title, spacing, who hears the buttons) and
// laid out when it starts. A button's click comes back to the menu as a CButtonMsg; with
// a callback target set the menu hands the message on to it (the game mode hears its
// menu's and its questions' buttons this way and decides what closes), otherwise a
// subclass's OnButton gets the button. Escape closes the menu.

#include <string_view>
#include <vector>

#include "app/mode.h"
#include "foundation/image.h"
#include "foundation/message.h"
#include "foundation/string.h"
#include "ui/button_group.h"
#include "ui/screen_scene.h"
#include "ui/text_button.h"

namespace Bounzel {

// One entry of a menu.
struct CButtonDef {
    enum EKind { kButton = 0, kLabel = 1 };
    Norv::CString text;
    int32_t id = -1;         // labels carry -1
    int32_t kind = kButton;  // other kinds are skipped
};

class CMenuMode : public CMode {
public:
    static constexpr int kTitleY = 80;
    static constexpr int kTitleSpacing = 3;
    // Rows keep clear of the title this far from the top.
    static constexpr int kTitleSpace = 40;
    static constexpr int kQuestionRowSpacing = 70;

    CMenuMode();
    ~CMenuMode() override;

    // ------------------------------------------------------------------ building
    void AddLabel(std::string_view text);
    void AddButton(std::string_view text, int id);
    // Entries of any kind (a kind other than button or label is skipped in the layout).
    void AddEntry(const CButtonDef& entry) { m_entries.push_back(entry); }
    const std::vector<CButtonDef>& GetEntries() const { return m_entries; }
    // Shown at the top in the title font; empty for none.
    void SetTitle(std::string_view title) { m_title = Norv::CString(title); }
    const Norv::CString& GetTitle() const { return m_title; }
    // Pixels from one row to the next; -1 for the menu font's height.
    void SetRowSpacing(int spacing) { m_rowSpacing = spacing; }
    int GetRowSpacing() const { return m_rowSpacing; }
    // Who hears the buttons' messages instead of OnButton; a null handle for none.
    void SetCallbackTarget(const Norv::CHandle& target) { m_callbackTarget = target; }
    const Norv::CHandle& GetCallbackTarget() const { return m_callbackTarget; }
    // The picture shown behind the menu, 640x480; the creator draws into it (or copies
    // one in) before the menu is pushed. Black until then.
    Norv::CImage& GetBackdrop() { return m_backdrop; }

    // ------------------------------------------------------------------ after Start
    CEntityManager& GetEntities() { return m_scene.Entities(); }
    CButtonGroup& GetButtons() { return m_buttons; }
    // The button laid out for the entry with that id, or nullptr.
    CTextButton* FindButton(int id);

    // ------------------------------------------------------------------ the mode
    // A CButtonMsg: to the callback target when there is one (its answer is the answer),
    // else to OnButton. Anything else is not handled.
    uint32_t OnMessage(Norv::CMessage& message) override;
    // Lays the entries out down the middle of the screen.
    void Start() override;
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    // The backdrop and the frame overlay.
    void Redraw(Norv::CImage& image) override;
    // Escape closes the menu.
    bool QuitRequest() override;
    // Keyboard and gamepad play: from button to button.
    bool StepPointer(int dx, int dy, int& x, int& y) override;

    // A button of this menu was clicked and no callback target is set.
    virtual void OnButton(CButton& button) { (void)button; }

private:
    Norv::CImage m_backdrop;
    CScreenScene m_scene;
    CButtonGroup m_buttons;
    std::vector<CButtonDef> m_entries;
    int m_rowSpacing = -1;
    Norv::CString m_title;
    Norv::CHandle m_callbackTarget;
};

// A question: a menu over a picture of the screen on top of the stack now, the question as
// a label and one button per answer with the ids firstId, firstId + 1, ... in order, rows
// 70 pixels apart, its buttons heard by the owner. The caller queues the push; the owner
// closes it (SetFinished or a pop) when an answer comes.
CMenuMode* AskQuestion(Norv::CMessageObject& owner, std::string_view question,
                       const std::vector<Norv::CString>& answers, int firstId);
// "Yes" (firstId) and "No" (firstId + 1).
CMenuMode* AskYesNo(Norv::CMessageObject& owner, std::string_view question, int firstId);

}  // namespace Bounzel
