/*
 * Runs the real game on a virtual X server, takes its window away in four ways, and checks that
 * the process exits with 0 and its preferences are intact. The test is a second X client of the
 * same server, which it uses to find the window and to remove it. For each case it writes known
 * preferences, starts the game, waits until both window and store are up, takes the window away,
 * and then reads the store again. The test's store must be closed while the game runs and reopened
 * only after the game has ended.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/PreferencesStore.h"
#include "tests/support/Command.h"
#include "tests/support/TestTypes.h"
#include "tests/support/VirtualDisplay.h"

// Last: Xlib's macros (None, Bool, True, ...) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

const std::filesystem::path kFixture = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search";

// The return value of an X error handler is ignored; returning at all is what lets the program go
// on.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

/// The top-level window called `name` on `display`, or 0.
::Window FindWindowNamed(Display* display, const std::string& name)
{
    // A window may go between the listing and the look at its name (the game's start makes and
    // drops a window of its own): Xlib's default handler would end the test on that BadWindow.
    XSync(display, False);
    // The handler is shared by the whole process, not tied to this display, so the previous one
    // has to come back on every way out.
    XErrorHandler previous = XSetErrorHandler(&IgnoreXError);
    struct Restore {
        Display* display;
        XErrorHandler previous;
        ~Restore()
        {
            // X errors arrive late, with the replies. Syncing first brings in those of the
            // requests made above while they are still ignored; only then is the old handler put
            // back.
            XSync(display, False);
            XSetErrorHandler(previous);
        }
    } restore{display, previous};
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        // The call returns zero for a window without a name or one that has gone. A title it does
        // give belongs to the caller, hence the XFree.
        if (XFetchName(display, children[i], &title) && title) {
            if (name == title) found = children[i];
            XFree(title);
        }
    }
    if (children) XFree(children);
    return found;
}

/// Asks the window to close as a window manager does when its close button is pressed.
void SendDeleteWindow(Display* display, ::Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // With format 32 Xlib takes the data as longs, whatever their size on the platform, and the
    // first one names the protocol being asked for.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the game.
    XSendEvent(display, window, False, NoEventMask, &event);
}

} // namespace

TEST(DisplayLoss, AWindowThatGoesAwayEndsTheRunWithZeroAndEverythingSaved)
{
    std::filesystem::path xvfb = spytest::FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    struct Case {
        const char* what;
        // Takes the window away: the display, a connection of another client to it, the window.
        std::function<void(spytest::VirtualDisplay&, Display*&, ::Window)> takeAway;
    } cases[] = {
        {"the X server ends",
         [](spytest::VirtualDisplay& server, Display*& other, ::Window) {
             // This test's own connection would go with the server, and Xlib would end the test.
             XCloseDisplay(other);
             // The pointer is passed by reference, so this tells the loop below that there is no
             // connection left to close.
             other = nullptr;
             server.Stop();
         }},
        {"another client kills the game's connection",
         [](spytest::VirtualDisplay&, Display*& other, ::Window window) {
             // Any resource of a client names it, so the window id is enough to end the game's
             // whole connection. Xlib buffers requests, and the sync is what sends this one off.
             XKillClient(other, window);
             XSync(other, False);
         }},
        {"another client destroys the window",
         [](spytest::VirtualDisplay&, Display*& other, ::Window window) {
             XDestroyWindow(other, window);
             XSync(other, False);
         }},
        {"the window manager closes it",
         [](spytest::VirtualDisplay&, Display*& other, ::Window window) {
             SendDeleteWindow(other, window);
             XSync(other, False);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh server for each case, since the first case ends its own.
        spytest::VirtualDisplay server(xvfb);
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        spytest::TempContent data;
        // The block closes the store before the game opens the same file.
        const std::filesystem::path file = data.Root() / "preferences.db";
        {
            auto store = spy::PreferencesStore::Open(file);
            ASSERT_TRUE(store) << store.Message();
            store.Value()->SetInt("AvailableClicks", 7);
            store.Value()->SetString("Note", "kept");
            ASSERT_TRUE(store.Value()->Save());
        }
        // Video goes to the virtual server through X11 and sound to a dummy driver, so the run
        // needs neither a screen nor a sound device.
        spytest::Command play({SPYGLASS_BINARY, "play", "--content", kFixture.string(), "--scene", "Search",
                               "--data-dir", data.Root().string()},
                              {"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
        Display* other = XOpenDisplay(server.Display().c_str());
        ASSERT_NE(other, nullptr);
        ::Window window = 0;
        const auto start = std::chrono::steady_clock::now();
        // The window alone is not enough: the -wal file shows that the game has opened the store
        // too, so there is something to close properly when the window goes.
        while (!(window = FindWindowNamed(other, "Spyglass")) ||
               !std::filesystem::exists(data.Root() / "preferences.db-wal")) {
            ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "no game window came up";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        c.takeAway(server, other, window);
        spytest::CommandResult r = play.Wait(std::chrono::seconds(30));
        // Null after the first case, which closed the connection itself.
        if (other) XCloseDisplay(other);
        ASSERT_FALSE(r.timedOut) << "the run went on without its window";
        EXPECT_EQ(r.status, 0) << r.err;
        // Xlib prints a message with XIO in it when a connection breaks and its default handler
        // ends the program.
        EXPECT_EQ(r.err.find("XIO"), std::string::npos) << r.err;
        // A leftover -wal or -shm file beside the database would mean that the store was not
        // closed, and its name fails this check.
        for (const auto& entry : std::filesystem::directory_iterator(data.Root())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "preferences.db" || name == "analytics.jsonl")
                << name << ": the store was closed (its log folded into the file)";
        }
        auto reopened = spy::PreferencesStore::Open(file);
        ASSERT_TRUE(reopened) << reopened.Message();
        // The fallback of -1 keeps a lost value apart from the stored 7.
        EXPECT_EQ(reopened.Value()->GetInt("AvailableClicks", -1), 7);
        EXPECT_EQ(reopened.Value()->GetString("Note", ""), "kept");
    }
}
