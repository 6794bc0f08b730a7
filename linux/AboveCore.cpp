#include "AboveCore.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<RouteTraits, static_cast<std::size_t>(Route::Count)> Routes{{
    {.route = Route::AboveIsEnough, .name = "AboveIsEnough"},
    {.route = Route::Link, .name = "Link", .links = true},
    {.route = Route::LinkAsUtility, .name = "LinkAsUtility", .links = true, .asUtility = true},
    {.route = Route::LinkOnceCovered,
     .name = "LinkOnceCovered",
     .links = true,
     .watchesStacking = true},
    {.route = Route::AboveTakingNoFocus,
     .name = "AboveTakingNoFocus",
     .enter = ActionKind::EnterNoFocus,
     .leave = ActionKind::LeaveNoFocus},
    {.route = Route::OnScreenDisplay,
     .name = "OnScreenDisplay",
     .enter = ActionKind::EnterOnScreenDisplay,
     .leave = ActionKind::LeaveOnScreenDisplay},
    {.route = Route::Unmanaged,
     .name = "Unmanaged",
     .enter = ActionKind::EnterUnmanaged,
     .leave = ActionKind::LeaveUnmanaged},
    {.route = Route::None, .name = "None"},
}};

static_assert(InEnumOrder(Routes, &RouteTraits::route),
              "one row of traits per route, in the order of the enum");

} // namespace

const RouteTraits& TraitsOf(Route route) {
    return Routes[static_cast<std::size_t>(route)];
}

std::string_view RouteName(Route route) {
    return TraitsOf(route).name;
}

const WindowFacts* Facts::Of(WindowId window) const {
    if (window == 0) {
        return nullptr;
    }
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [window](const WindowFacts& w) { return w.id == window; });
    return found != windows.end() ? &*found : nullptr;
}

bool StackedAbove(std::span<const WindowId> bottomToTop, WindowId above, WindowId window) {
    const auto aboveAt = std::find(bottomToTop.begin(), bottomToTop.end(), above);
    const auto windowAt = std::find(bottomToTop.begin(), bottomToTop.end(), window);
    return aboveAt != bottomToTop.end() && windowAt != bottomToTop.end() && aboveAt > windowAt;
}

Decision AboveCore::On(const Event& event, const Facts& facts) {
    facts_ = &facts;
    now_ = facts.now;
    decision_ = {};
    switch (event.kind) {
    case EventKind::WindowManager:
        LearnDesktop(event.desktop);
        if (keptOnTop_) {
            Update();
        }
        break;
    case EventKind::Start:
        Start();
        break;
    case EventKind::Stop:
        Stop();
        break;
    case EventKind::ActiveChanged:
        WatchActive();
        if (keptOnTop_) {
            Update();
        }
        Step(HandBackOn::ActiveChanged);
        break;
    case EventKind::ActiveState:
        if (keptOnTop_ && Watches(event.window)) {
            Update();
        }
        break;
    case EventKind::TimerState:
        if (keptOnTop_) {
            if (startedOverSlides_ && facts.timer.viewable) {
                startedOverSlides_ = false;
                Update();
                MappedOverSlides();
            }
            Update();
            Step(BringBackOn::TimerChanged);
        }
        break;
    case EventKind::TimerLink:
        // The toolkit rewrites these when it maps the window; the link has to stay.
        if (followed_ != 0 &&
            (facts.timer.linkedTo != followed_ || (Traits().asUtility && !facts.timer.utility))) {
            WriteLink();
        }
        break;
    case EventKind::Restacked:
        if (WantsRestacks()) {
            if (!seenCovered_) {
                Update();
            } else if (const WindowFacts* slides = facts.Of(followed_);
                       slides != nullptr && slides->coversTimer &&
                       Has(Quirk::RaisesSlidesOverLink)) {
                // Raised again (activated, clicked), the slides went over their transient.
                Do(ActionKind::Raise);
            }
        }
        break;
    case EventKind::PopupClosed:
        // Once the command chosen there has run (it may open the dialog): at the next wake.
        // No longer kept on top, only while the timer still has the keyboard.
        if (keptOnTop_ || facts.activeIsOurs) {
            Step(HandBackOn::MenuClosed);
        }
        break;
    case EventKind::Pressed:
        Step(HandBackOn::Pressed);
        break;
    case EventKind::Destroyed:
        if (Watches(event.window)) {
            active_ = 0;
            keyboardFrom_ = 0;
            if (keptOnTop_) {
                Update();
            }
        }
        break;
    case EventKind::Wake:
        Step(HandBackOn::Woken);
        Step(BringBackOn::Woken);
        break;
    }
    decision_.wakeAt = NextWake();
    facts_ = nullptr;
    return std::move(decision_);
}

std::vector<WindowId> AboveCore::WindowsOfInterest() const {
    std::vector<WindowId> windows;
    for (const WindowId window : {active_, followed_, lastFollowed_, keyboardFrom_}) {
        if (window != 0 && std::find(windows.begin(), windows.end(), window) == windows.end()) {
            windows.push_back(window);
        }
    }
    return windows;
}

bool AboveCore::WantsRestacks() const {
    return keptOnTop_ && active_ != 0 && Traits().watchesStacking;
}

bool AboveCore::NeedsStacking() const {
    return keptOnTop_ && Traits().watchesStacking;
}

void AboveCore::LearnDesktop(Desktop desktop) {
    if (desktop == desktop_) {
        return;
    }
    Follow(0); // the utility type, when set, is undone under the row it was set by
    if (keptOnTop_ && Traits().leave) {
        Do(*Traits().leave);
    }
    desktop_ = desktop;
    seenCovered_ = false;
    if (keptOnTop_ && Traits().enter) {
        Do(*Traits().enter);
    }
}

void AboveCore::Start() {
    if (keptOnTop_) {
        return;
    }
    keptOnTop_ = true;
    // Started (from a launcher, a key binding) while full-screen slides have the keyboard: the
    // presenter's next key is for the slides. Some window managers give every new window the
    // keyboard, even over an active full-screen one, unless it asks for none when first mapped.
    if (!facts_->timer.viewable && !facts_->activeIsOurs) {
        if (const WindowFacts* slides = facts_->Of(facts_->active);
            slides != nullptr && slides->fullScreen && !slides->hidden && slides->viewable) {
            Do(ActionKind::MapUnfocused);
            startedOverSlides_ = true;
            if (Has(Quirk::FocusesNewWindowAnyway)) {
                Step(HandBackOn::Linked);
            }
        }
    }
    if (Traits().enter) {
        Do(*Traits().enter);
    }
    WatchActive();
    Update();
}

// 取消置顶 (or the window hidden): the link goes, and the full-screen slides the keyboard came
// from are activated, which gives them the keyboard and lets them cover the timer at once.
void AboveCore::Stop() {
    if (!keptOnTop_) {
        return;
    }
    const bool wasFollowing = followed_ != 0;
    Follow(0);
    if (wasFollowing && Has(Quirk::RestacksOnlyOnStateChange)) {
        // No longer kept on top, the window belongs under the slides; "above", dropped by the
        // window manager when the link came, asked for and taken back makes it restack.
        Do(ActionKind::AskAbove);
        Do(ActionKind::DropAbove);
    }
    if (Traits().leave) {
        Do(*Traits().leave);
    }
    if (active_ != 0) {
        Do(ActionKind::Unwatch, active_);
        active_ = 0;
    }
    keptOnTop_ = false;
    seenCovered_ = false;
    startedOverSlides_ = false;
    Step(BringBackOn::Stopped);
    // Asked to activate the slides even when they are active already: window managers raise
    // what they activate (FVWM left the slides under the timer they had the keyboard from).
    const WindowFacts* slides = facts_->Of(keyboardFrom_);
    const bool givenBack =
        slides != nullptr && slides->fullScreen && !slides->hidden && slides->viewable;
    if (givenBack) {
        Do(ActionKind::Activate, keyboardFrom_);
    }
    Step(givenBack && facts_->activeIsOurs ? HandBackOn::StoppedGivingBack : HandBackOn::Stopped);
}

void AboveCore::WatchActive() {
    const WindowId active = facts_->active;
    // While the timer itself or its menu or dialog is active, the slides stay where they are
    // (some window managers keep them in their full-screen layer): the link has to stay too.
    const bool ours = active != 0 && facts_->activeIsOurs;
    if (active != 0 && !ours) {
        keyboardFrom_ = active;
    }
    if (ours || !keptOnTop_) {
        return;
    }
    // Focus moving from the slides to the timer (clicked for its menu) may pass through no
    // active window at all (Openbox, when the new focus is late): while the slides are still on
    // the screen, that is no reason to let go of them, or the timer and its dialog end up under
    // them.
    if (active == 0 && followed_ != 0 && followed_ == active_) {
        if (const WindowFacts* slides = facts_->Of(active_);
            slides != nullptr && slides->viewable) {
            return;
        }
    }
    if (active_ != 0 && active_ != active) {
        Do(ActionKind::Unwatch, active_);
    }
    active_ = active;
    if (active_ != 0) {
        // Watched again when the same id is named once more: it may be another window by now
        // (closed slides may still be named active, and the X server gives their id to the next
        // program's window).
        Do(ActionKind::Watch, active_);
    }
}

// Slides shown on another desktop than the timer's: the timer comes along, in sight. Asked once;
// until the window manager has answered (or AnswerWait has passed), not again.
void AboveCore::BringAlong() {
    if (!OnAnotherDesktop()) {
        moveAsked_.reset();
        return;
    }
    const std::uint32_t desktop = facts_->timer.currentDesktop;
    if (moveAsked_ && moveAsked_->desktop == desktop && now_ < moveAsked_->at + AnswerWait) {
        return;
    }
    Do(ActionKind::MoveToDesktop, 0, desktop);
    moveAsked_ = {.desktop = desktop, .at = now_};
}

void AboveCore::Update() {
    const bool wasFollowing = followed_ != 0;
    Follow(active_ != 0 && Wanted(active_) ? active_ : 0);
    if (followed_ != 0) {
        BringAlong();
    }
    if (wasFollowing && followed_ == 0) {
        LetGoOfSlides();
    }
}

bool AboveCore::Wanted(WindowId window) {
    const WindowFacts* slides = facts_->Of(window);
    // A minimised slide show is out of sight; nothing to stay above.
    if (!Traits().links || slides == nullptr || !slides->fullScreen || slides->hidden) {
        return false;
    }
    // A link there before the map makes the new window stacked under the slides for good.
    if (startedOverSlides_ && Has(Quirk::StacksNewLinkUnderSlides)) {
        return false;
    }
    if (!Traits().watchesStacking) {
        return true;
    }
    seenCovered_ = seenCovered_ || slides->coversTimer;
    return seenCovered_;
}

void AboveCore::Follow(WindowId target) {
    if (target == followed_) {
        return;
    }
    const bool wasFollowing = followed_ != 0;
    followed_ = target;
    if (target == 0) {
        Do(ActionKind::Unlink);
        if (Traits().asUtility) {
            Do(ActionKind::RestoreType);
        }
        return;
    }
    lastFollowed_ = target;
    if (!wasFollowing) {
        Step(BringBackOn::Followed);
    }
    WriteLink();
}

void AboveCore::WriteLink() {
    if (Traits().asUtility) {
        Do(ActionKind::MarkUtility);
    }
    Do(ActionKind::Link, followed_);
    if (Has(Quirk::FocusesNewLink)) {
        Step(HandBackOn::Linked);
    }
    if (Has(Quirk::RaisesLinkOnlyWhenAsked)) {
        Do(ActionKind::Raise);
    }
}

// Started over full-screen slides, the timer is mapped at last (on a busy machine well after it
// started).
void AboveCore::MappedOverSlides() {
    if (Has(Quirk::StacksNewLinkUnderSlides) && followed_ != 0) {
        // Marco and Metacity answer the raise; Fluxbox raises the slides' transients with them
        // when they are activated, active already or not.
        Do(ActionKind::Raise);
        Do(ActionKind::Activate, followed_);
    }
    if (Has(Quirk::FocusesNewWindowAnyway)) {
        Step(HandBackOn::MappedOverSlides);
    }
}

void AboveCore::LetGoOfSlides() {
    if (Has(Quirk::DropsAboveWithLink)) {
        Do(ActionKind::AskAbove); // a no-op where "above" stayed
    }
    Step(BringBackOn::LetGo);
}

// Window managers minimise, hide or move a transient along with its window, and some leave it
// so when the link goes: the timer would be lost for good. Once it no longer follows, it is shown
// again; while it follows, bringing it back would bring the slides back too. Every change of the
// bring-back's phase is made here.
void AboveCore::Step(BringBackOn what) {
    auto& bringBack = bringBack_;
    const auto to = [&](BringBack phase, Millis wait = 0) {
        bringBack.phase = phase;
        bringBack.until = now_ + wait;
    };
    // Asked again, a bounded number of times; after that the window manager wants it so: left
    // alone.
    const auto showAgain = [&] {
        if (AskToShowAgain()) {
            to(BringBack::Asked, AnswerWait);
        } else {
            to(BringBack::Idle);
        }
    };
    // Shown again: some window managers minimise it once more along with the slides it no
    // longer follows (Metacity, now and then, just after showing it); for a while that is
    // answered too.
    const auto answered = [&] {
        if (Has(Quirk::MinimisesAgainAfterShow)) {
            to(BringBack::Grace, BringBackWait);
        } else {
            to(BringBack::Idle);
        }
    };
    const WindowFacts* slides = facts_->Of(lastFollowed_);

    switch (what) {
    case BringBackOn::Stopped:
        bringBack = {};
        return;
    case BringBackOn::Followed:
        // A new loss may be brought back again; not while requests and links come in quick
        // turns, which would be fighting the window manager again.
        to(BringBack::Idle);
        if (now_ >= bringBack.lastRequest + BringBackWait) {
            bringBack.requests = 0;
        }
        return;
    case BringBackOn::LetGo:
        if (!Has(Quirk::TakesLinkAlong)) {
            return;
        }
        if (bringBack.phase == BringBack::LostAlong || Lost()) {
            showAgain();
        } else if (slides != nullptr && !slides->fullScreen && !slides->hidden &&
                   slides->viewable) {
            // Slides that left full screen while in sight take nothing along.
            to(BringBack::Idle);
        } else {
            // Minimised, closed or still full screen (another window made active): the window
            // manager may get to the timer only after the link went.
            to(BringBack::Grace, BringBackWait);
        }
        return;
    case BringBackOn::TimerChanged:
        if (followed_ != 0) {
            if (Lost() && Has(Quirk::TakesLinkAlong)) {
                to(BringBack::LostAlong);
            }
            return;
        }
        switch (bringBack.phase) {
        case BringBack::Idle:
            return;
        case BringBack::LostAlong:
            if (Lost()) {
                showAgain();
            }
            return;
        case BringBack::Grace:
            // Lost again while the slides it let go of are minimised: the window manager's doing.
            if (now_ < bringBack.until && Lost() && slides != nullptr && slides->hidden) {
                showAgain();
            }
            return;
        case BringBack::Asked:
            // Until the window manager answers, asking again would fight it (FVWM answered a
            // request with a minimise, and every minimise with a new request, every few ms).
            if (!Lost()) {
                answered();
            }
            return;
        }
        return;
    case BringBackOn::Woken:
        if (now_ < bringBack.until) {
            return;
        }
        if (bringBack.phase == BringBack::Grace) {
            to(BringBack::Idle);
        } else if (bringBack.phase == BringBack::Asked) {
            // No answer in time: asked again.
            if (keptOnTop_ && followed_ == 0 && Lost()) {
                showAgain();
            } else {
                answered();
            }
        }
        return;
    }
}

// A request to show the timer again, unless as many were made as may be in this loss.
bool AboveCore::AskToShowAgain() {
    if (bringBack_.requests >= MaxShowAgain) {
        return false;
    }
    ++bringBack_.requests;
    bringBack_.lastRequest = now_;
    if (OnAnotherDesktop()) {
        Do(ActionKind::MoveToDesktop, 0, facts_->timer.currentDesktop);
        moveAsked_ = {.desktop = facts_->timer.currentDesktop, .at = now_};
    }
    if (Minimised()) {
        Do(ActionKind::Unminimise);
    }
    return true;
}

// Clicked for its menu, or left through its dialog, the timer has the keyboard; once back from
// there, the keyboard belongs to the full-screen slides again, or the presenter's next key goes
// astray. After the menu (or the dialog, or 取消置顶) it is checked at once, once the command
// chosen there has run; after a link, when the timer is made active. Every change of the
// hand-back's state is made here.
void AboveCore::Step(HandBackOn what) {
    auto& handBack = handBack_;
    switch (what) {
    case HandBackOn::MenuClosed:
        handBack = {.state = HandBack::AfterMenu, .until = now_ + HandBackWait, .checkAt = now_};
        return;
    case HandBackOn::Linked:
        handBack = {.state = HandBack::AfterLink, .until = now_ + HandBackWait};
        return;
    case HandBackOn::Stopped:
        handBack = {};
        return;
    case HandBackOn::StoppedGivingBack:
        // Until the window manager has answered, the timer made active again (its menu
        // closing) gives it back again.
        handBack = {.state = HandBack::AfterMenu,
                    .requests = 1,
                    .until = now_ + HandBackWait,
                    .checkAt = now_ + HandBackRetry};
        return;
    case HandBackOn::MappedOverSlides:
        // The keyboard the window manager gives it now is handed back too; made active already,
        // maybe, the timer is kept waiting for the presenter's click.
        if (handBack.state == HandBack::AfterLink) {
            handBack.until = now_ + HandBackWait;
        } else {
            handBack = {.state = HandBack::AfterLink, .until = now_ + HandBackWait};
        }
        break; // checked below
    case HandBackOn::Pressed:
        // The presenter's own click: the keyboard a new link might have given the timer is
        // the presenter's now (a right click opens the menu, whose closing gives it back).
        if (handBack.state == HandBack::AfterLink) {
            handBack = {};
        }
        return;
    case HandBackOn::Woken:
        if (!handBack.checkAt || now_ < *handBack.checkAt) {
            if (handBack.state != HandBack::Idle && now_ >= handBack.until) {
                handBack = {};
            }
            return;
        }
        handBack.checkAt.reset();
        break; // checked below
    case HandBackOn::ActiveChanged:
        break; // checked below
    }

    if (handBack.state == HandBack::Idle) {
        return;
    }
    // The timer made active long after that is the presenter's own choice: it keeps the keyboard.
    if (now_ >= handBack.until) {
        handBack = {};
        return;
    }
    if (facts_->menuOrDialogOpen) {
        handBack = {}; // still in the menu or the dialog, whose closing asks again
        return;
    }
    // No longer kept on top, it is given back once: the slides (or any other window) having it,
    // a timer made active again is the presenter's choice (from the task bar, say).
    if (!keptOnTop_ && facts_->active != 0 && !facts_->activeIsOurs) {
        handBack = {};
        return;
    }
    // Until then, whenever the timer is active: on a busy machine the window manager may make it
    // active only after its menu closed, or again after the slides got the keyboard back (Xfwm4,
    // now and then).
    if (!facts_->activeIsTimer) {
        return;
    }
    const WindowFacts* slides = facts_->Of(keyboardFrom_);
    if (slides == nullptr || !slides->fullScreen || slides->hidden ||
        handBack.requests == MaxHandBackRequests) {
        handBack = {};
        return;
    }
    // Made active by a click on it, the timer opens its menu at once: not taken away from it.
    if (handBack.state == HandBack::AfterLink && handBack.requests == 0 &&
        what != HandBackOn::Woken) {
        if (!handBack.checkAt) {
            handBack.checkAt = now_ + PressWait;
        }
        return;
    }
    Do(ActionKind::Activate, keyboardFrom_);
    ++handBack.requests;
    handBack.until = now_ + HandBackWait;
    // A window manager still busy with the click that opened the menu may drop the request
    // (Xfwm4 did, now and then): while the timer keeps the keyboard, ask again a little later.
    handBack.checkAt = now_ + HandBackRetry;
}

std::optional<Millis> AboveCore::NextWake() const {
    std::optional<Millis> wake;
    const auto consider = [&wake](Millis at) { wake = wake ? std::min(*wake, at) : at; };
    if (handBack_.state != HandBack::Idle) {
        consider(handBack_.checkAt ? std::min(*handBack_.checkAt, handBack_.until)
                                   : handBack_.until);
    }
    if (bringBack_.phase == BringBack::Grace || bringBack_.phase == BringBack::Asked) {
        consider(bringBack_.until);
    }
    return wake;
}

bool AboveCore::OnAnotherDesktop() const {
    const TimerFacts& timer = facts_->timer;
    return timer.desktop != AllDesktops && timer.currentDesktop != AllDesktops &&
           timer.desktop != timer.currentDesktop;
}

bool AboveCore::Has(Quirk quirk) const {
    return ::Has(Row().quirks, quirk);
}

void AboveCore::Do(ActionKind kind, WindowId window, std::uint32_t desktop) {
    decision_.actions.push_back({.kind = kind, .window = window, .desktop = desktop});
}
