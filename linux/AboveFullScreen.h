#pragma once

// Keeps an always-on-top window visible above a full-screen slide show on X11 window managers
// that stack an activated full-screen window above every "above" window: while the active
// window is full-screen and not one of ours, ours is made transient for it (WM_TRANSIENT_FOR),
// which such window managers stack above its parent. Whatever the window manager does to it
// along with the slides (minimise, hide, move to another desktop), it is shown again once it
// no longer follows them; back from its menu or dialog, the keyboard goes back to the slides.
// Learns of changes from X events only.
// Elsewhere (a native Wayland platform) it does nothing. The Linux entry point makes it the Qt
// forms' stay-on-top companion.

#include "AboveFullScreenRules.h"
#include "StayOnTop.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

class QWindow;
struct xcb_connection_t;

class AboveFullScreen : public QAbstractNativeEventFilter, public StayOnTopCompanion {
  public:
    // Starts following for a shown top-level window; null unless the platform is X11.
    static std::unique_ptr<AboveFullScreen> Start(QWindow* window);
    // Stops following and undoes whatever was changed, once the window is no longer kept on top
    // or no longer shown.
    ~AboveFullScreen() override;
    AboveFullScreen(const AboveFullScreen&) = delete;
    AboveFullScreen& operator=(const AboveFullScreen&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    struct Atoms {
        std::uint32_t activeWindow = 0;
        std::uint32_t supportingWmCheck = 0;
        std::uint32_t wmName = 0;
        std::uint32_t utf8String = 0;
        std::uint32_t wmState = 0;
        std::uint32_t wmStateFullScreen = 0;
        std::uint32_t wmStateHidden = 0;
        std::uint32_t wmStateAbove = 0;
        std::uint32_t wmWindowType = 0;
        std::uint32_t wmWindowTypeUtility = 0;
        std::uint32_t icccmState = 0;
        std::uint32_t icccmChangeState = 0;
        std::uint32_t wmDesktop = 0;
        std::uint32_t currentDesktop = 0;
    };

    AboveFullScreen(xcb_connection_t* connection, QWindow* window, std::uint32_t root);

    void LearnWindowManager();
    void WatchActiveWindow();
    void Update();
    bool Wanted(std::uint32_t active);
    void Follow(std::uint32_t target);
    void WriteLink();
    void OwnStateChanged();
    bool Minimised() const;
    bool Viewable(std::uint32_t window) const;
    std::uint32_t DesktopToShowOn() const;
    bool Lost() const;
    void ShowAgain();
    void ArmHandBack();
    void HandKeyboardBack();
    void AskForState(std::uint32_t action, std::uint32_t state);
    void SendToRoot(std::uint32_t window, std::uint32_t type, std::array<std::uint32_t, 4> data);
    bool CreatedHere(std::uint32_t window) const;
    bool IsOurs(std::uint32_t window) const;
    bool HasState(std::uint32_t window, std::uint32_t state) const;
    bool CoveredBy(std::uint32_t window) const;
    std::uint32_t TopLevel(std::uint32_t window) const;

    xcb_connection_t* connection_;
    std::uint32_t window_;
    std::uint32_t root_;
    Atoms atoms_;
    std::uint32_t rootMaskAdded_ = 0;
    FullScreenFollowing following_ = FullScreenFollowing::Never;
    bool seenCovered_ = false;
    bool restacksOnlyOnStateChange_ = false;
    std::uint32_t active_ = 0;        // the active window while it is watched, not one of ours
    std::uint32_t followed_ = 0;      // what our WM_TRANSIENT_FOR names now
    std::uint32_t lastFollowed_ = 0;  // while they are minimised, the timer may be along with them
    bool lostWhileFollowing_ = false; // hidden, minimised or moved away along with the slides
    // Once shown again, the window manager may still minimise the timer along with the slides it
    // no longer follows (Metacity, now and then, just after showing it itself): until then, it is
    // brought back once more; later, the presenter minimised it.
    std::chrono::steady_clock::time_point bringBackUntil_ =
        std::chrono::steady_clock::time_point::max();
    static constexpr std::chrono::milliseconds BringBackWait{2000};
    std::uint32_t typeBeforeUtility_ = 0;
    // The last active window not ours, where the keyboard goes back after the timer's menu or
    // dialog: on its way from the slides to the timer, it may pass through no active window at
    // all (Xfwm4, now and then), which leaves active_ empty.
    std::uint32_t keyboardFrom_ = 0;
    bool handBackPending_ = false; // menu or dialog closed, or link written: keyboard to the slides
    int handBackRequests_ = 0;     // asked of the window manager since then
    // How long the window manager may take to make the timer active after the menu closed, the
    // link was written or the keyboard was last asked back; later, it was made active on purpose.
    std::chrono::steady_clock::time_point handBackUntil_{};
    static constexpr std::chrono::milliseconds HandBackWait{1500};
    static constexpr int MaxHandBackRequests = 10;
    static constexpr std::chrono::milliseconds HandBackRetry{300};
    QObject focusContext_; // ends what is still queued for the keyboard along with this
};
