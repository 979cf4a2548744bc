/*
 * Tests the handle, name, message and report services that objects derived from CHandleObject or
 * CMessageObject share through CObjectDatabase. Each object gets a handle made of an index and a
 * check value. Resolve throws CStaleHandle and TryResolve returns null once the object is gone,
 * even after its index is reused or the database is rebuilt. Names map back to handles, SendTo
 * delivers a message through a handle, and DumpObjects lists the objects still alive. The database
 * exists only while something holds a reference to it, so several tests expect no objects left
 * behind by earlier tests.
 */
#include "foundation/handle_object.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/file.h"
#include "foundation/message.h"

using namespace Norv;

namespace DumpTest {
// Overrides GetDescription so that the report test can check the quoted description line that
// DumpObjects prints for an object.
struct CWidget : CHandleObject {
    CString description;
    CString GetDescription() const override { return description; }
};
// Counts the messages it receives and answers kMessageHandled, while a plain CMessageObject
// answers kMessageNotHandled, so Send results show which receiver ran.
struct CListener : CMessageObject {
    int received = 0;
    uint32_t OnMessage(CMessage&) override {
        ++received;
        return kMessageHandled;
    }
};
}  // namespace DumpTest

using DumpTest::CListener;
using DumpTest::CWidget;

TEST(HandleObject, HandleResolvesOnlyWhileItsObjectLives) {
    auto first = std::make_unique<CWidget>();
    CHandle old = first->GetHandle();
    EXPECT_EQ(Resolve(old), first.get());
    first.reset();
    EXPECT_THROW(Resolve(old), CStaleHandle);
    EXPECT_EQ(TryResolve(old), nullptr);

    // The freed element is reused, but the old handle must not lead to the new object.
    CWidget second;
    // The new object takes the freed index but gets a different check value, and that mismatch is
    // what makes the old handle stale.
    EXPECT_EQ(second.GetHandle().index, old.index);
    EXPECT_NE(second.GetHandle().check, old.check);
    EXPECT_THROW(Resolve(old), CStaleHandle);
    EXPECT_EQ(Resolve(second.GetHandle()), &second);
}

TEST(HandleObject, InvalidHandlesRaise) {
    CWidget alive;
    // An index 1000 past the live one points at no object. A matching index with the check plus
    // one points at the right slot with the wrong check. A default CHandle is null, and all three
    // must fail the same way.
    CHandle outside{alive.GetHandle().index + 1000, alive.GetHandle().check};
    CHandle wrongCheck{alive.GetHandle().index, alive.GetHandle().check + 1};
    for (const CHandle& h : {CHandle(), outside, wrongCheck}) {
        EXPECT_THROW(Resolve(h), CStaleHandle);
        EXPECT_EQ(TryResolve(h), nullptr);
    }
}

TEST(HandleObject, OldHandleStaysStaleWhenTheDatabaseIsMadeAgain) {
    // Fails at once if the database still exists, because the rest of the test depends on it being
    // built fresh.
    ASSERT_FALSE(CObjectDatabase::Exists()) << "another test left objects behind";
    CHandle old;
    {
        CWidget w;
        old = w.GetHandle();
    }
    EXPECT_FALSE(CObjectDatabase::Exists());  // the last reference went with the object
    CWidget fresh;
    EXPECT_TRUE(CObjectDatabase::Exists());
    // The index is reused in the rebuilt database, yet the old handle must still fail, so check
    // values must not start again in a way that matches earlier handles.
    EXPECT_EQ(fresh.GetHandle().index, old.index);
    EXPECT_THROW(Resolve(old), CStaleHandle);
}

TEST(HandleObject, CopyGetsAHandleOfItsOwn) {
    CWidget a;
    a.SetName("original");
    // Copy construction gives b its own handle and no name, and the name "original" still finds
    // only a.
    CWidget b(a);
    EXPECT_NE(a.GetHandle(), b.GetHandle());
    EXPECT_EQ(Resolve(b.GetHandle()), &b);
    EXPECT_EQ(b.GetName(), "");
    EXPECT_EQ(FindHandle("original"), a.GetHandle());
}

TEST(HandleObject, NamesFindTheirObjectUntilItGoes) {
    CHandle h;
    {
        CWidget w;
        w.SetName("ball manager");
        h = w.GetHandle();
        EXPECT_EQ(FindHandle("ball manager"), h);
        EXPECT_EQ(w.GetName(), "ball manager");
        w.SetName("renamed");
        // Renaming removes the old name from the lookup, not just adds the new one.
        EXPECT_TRUE(FindHandle("ball manager").IsNull());
        EXPECT_EQ(FindHandle("renamed"), h);
    }
    EXPECT_TRUE(FindHandle("renamed").IsNull());
}

TEST(HandleObject, ANameSharedByTwoObjectsFindsTheOneStillThere) {
    // A screen rebuilt while its old entities wait for destruction names the new ones
    // like the old: whichever goes first, the name leads to the one left.
    for (bool newerGoesFirst : {true, false}) {
        SCOPED_TRACE(newerGoesFirst);
        auto older = std::make_unique<CWidget>();
        auto newer = std::make_unique<CWidget>();
        older->SetName("score");
        newer->SetName("score");
        // With two objects under one name, the lookup gives the one that set the name last.
        EXPECT_EQ(FindHandle("score"), newer->GetHandle());
        CHandle kept = newerGoesFirst ? older->GetHandle() : newer->GetHandle();
        (newerGoesFirst ? newer : older).reset();
        EXPECT_EQ(FindHandle("score"), kept);
        (newerGoesFirst ? older : newer)->SetName("renamed");
        // Once the survivor is renamed, no object is left under "score", so the lookup returns a
        // null handle.
        EXPECT_TRUE(FindHandle("score").IsNull());
    }
}

TEST(Messages, SendReturnsTheReceiversResult) {
    CListener listener;
    CMessageObject plain;
    CMessage message;
    EXPECT_EQ(Send(listener, message), kMessageHandled);
    EXPECT_EQ(Send(plain, message), kMessageNotHandled);
    EXPECT_EQ(SendTo(listener.GetHandle(), message), kMessageHandled);
    EXPECT_EQ(listener.received, 2);
}

TEST(Messages, SendToRaisesForStaleHandlesAndObjectsThatCannotReceive) {
    CWidget notAReceiver;
    CMessage message;
    // A live object that is not a CMessageObject is reported with the same CStaleHandle as a
    // destroyed one.
    EXPECT_THROW(SendTo(notAReceiver.GetHandle(), message), CStaleHandle);
    CHandle gone;
    {
        CListener l;
        gone = l.GetHandle();
    }
    EXPECT_THROW(SendTo(gone, message), CStaleHandle);
}

namespace {
// Writes the report into a new memory file and returns its text, so the tests can compare it as a
// string.
CString Dump() {
    CMemFile file("dump", kModeReadWriteNew);
    DumpObjects(file.GetStream());
    return CString(file.GetText());
}
}  // namespace

TEST(ObjectReport, CleanRunHoldsOnlyHeaderAndEnd) {
    // The extra reference keeps the database alive after the widget goes, so the dump runs on an
    // existing but empty database. Release then drops that reference, and the database must be
    // gone afterwards.
    CObjectDatabase::AddRef();  // as start-up holds it
    {
        CWidget w;
    }
    // The header starts with CRLF and the end line has no CRLF after it.
    EXPECT_EQ(Dump(), "\r\n*** Dumping Objects ***\r\nEnding object dump");
    CObjectDatabase::Release();
    EXPECT_FALSE(CObjectDatabase::Exists());
}

TEST(ObjectReport, ListsLiveObjectsWithReadableTypeNames) {
    CWidget w;
    w.SetName("hud");
    w.description = "score panel";
    CListener plain;
    CString dump = Dump();
    // %08llX gives at least eight upper-case hex digits, so a 64-bit address prints with more.
    CString address = CString::Formatted("(0x%08llX)", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&w)));
    CString expected = "\r\n*** Dumping Objects ***";
    // The type name is printed with its namespace, as "DumpTest::CWidget", followed by the address
    // in parentheses.
    expected += CString("\r\nDumpTest::CWidget ") + address.View();
    expected += "\r\n\t\"score panel\"";
    expected += "\r\n\tName= \t\thud";
    // The handle is printed as index and check in upper-case hex, separated by a colon.
    expected += CString::Formatted("\r\n\tHandle= \t%X:%X", w.GetHandle().index, w.GetHandle().check);
    expected += "\r\n\tRefs= \t\t1";
    EXPECT_TRUE(dump.StartsWith(expected)) << dump.GetText();
    EXPECT_NE(dump.Find("\r\nDumpTest::CListener (0x"), CString::npos);
    EXPECT_TRUE(dump.EndsWith("\r\nEnding object dump"));
    // Only the widget and the listener count; the memory file used by Dump adds nothing to the
    // count.
    EXPECT_EQ(CObjectDatabase::GetObjectCount(), 2u);
}
