/*
 * Turns events, facts and decisions into lines of text, and reads such lines back into the same
 * structures. When tracing is on, TraceFile::Write formats one event line and one decision line
 * for each call. In the other direction, ReadTrace pairs each event line with the decision line
 * after it and returns the steps in order. Both directions share the name tables below, but the
 * field and flag words are spelled out once in the formatters and again in the parsers, so the two
 * must change together. The parsers return no value for text they can't read, which ReadTrace
 * turns into an exception naming the line.
 */
#include "AboveTrace.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <stdexcept>

namespace {

// Used both to write and to read, so a name comes back as the same kind. Renaming an entry makes
// traces written earlier unreadable, and a kind left out is written as "?", which no lookup here
// turns back into a kind.
constexpr std::array EventNames{
    std::pair{EventKind::WindowManager, std::string_view("WindowManager")},
    std::pair{EventKind::Start, std::string_view("Start")},
    std::pair{EventKind::Stop, std::string_view("Stop")},
    std::pair{EventKind::ActiveChanged, std::string_view("ActiveChanged")},
    std::pair{EventKind::ActiveState, std::string_view("ActiveState")},
    std::pair{EventKind::TimerState, std::string_view("TimerState")},
    std::pair{EventKind::TimerLink, std::string_view("TimerLink")},
    std::pair{EventKind::Restacked, std::string_view("Restacked")},
    std::pair{EventKind::PopupClosed, std::string_view("PopupClosed")},
    std::pair{EventKind::Pressed, std::string_view("Pressed")},
    std::pair{EventKind::Destroyed, std::string_view("Destroyed")},
    std::pair{EventKind::Wake, std::string_view("Wake")},
};

// The same two-way table for actions. FormatDecision writes an argument only after the kinds its
// switch lists, so a new action that carries a window or desktop needs a case there as well as an
// entry here.
constexpr std::array ActionNames{
    std::pair{ActionKind::Watch, std::string_view("Watch")},
    std::pair{ActionKind::Unwatch, std::string_view("Unwatch")},
    std::pair{ActionKind::Link, std::string_view("Link")},
    std::pair{ActionKind::Unlink, std::string_view("Unlink")},
    std::pair{ActionKind::MarkUtility, std::string_view("MarkUtility")},
    std::pair{ActionKind::RestoreType, std::string_view("RestoreType")},
    std::pair{ActionKind::Raise, std::string_view("Raise")},
    std::pair{ActionKind::AskAbove, std::string_view("AskAbove")},
    std::pair{ActionKind::DropAbove, std::string_view("DropAbove")},
    std::pair{ActionKind::MoveToDesktop, std::string_view("MoveToDesktop")},
    std::pair{ActionKind::Unminimise, std::string_view("Unminimise")},
    std::pair{ActionKind::Activate, std::string_view("Activate")},
    std::pair{ActionKind::MapUnfocused, std::string_view("MapUnfocused")},
    std::pair{ActionKind::EnterOnScreenDisplay, std::string_view("EnterOnScreenDisplay")},
    std::pair{ActionKind::LeaveOnScreenDisplay, std::string_view("LeaveOnScreenDisplay")},
    std::pair{ActionKind::EnterNoFocus, std::string_view("EnterNoFocus")},
    std::pair{ActionKind::LeaveNoFocus, std::string_view("LeaveNoFocus")},
    std::pair{ActionKind::EnterUnmanaged, std::string_view("EnterUnmanaged")},
    std::pair{ActionKind::LeaveUnmanaged, std::string_view("LeaveUnmanaged")},
};

// Looks a name up by exact, case-sensitive match. The array length is deduced, so one template
// serves both tables; a linear search is enough for lists this short.
template <typename Kind, std::size_t N>
std::optional<Kind> KindNamed(const std::array<std::pair<Kind, std::string_view>, N>& names,
                              std::string_view name) {
    for (const auto& [kind, known] : names) {
        if (known == name) {
            return kind;
        }
    }
    return std::nullopt;
}

template <typename Kind, std::size_t N>
std::string_view NameIn(const std::array<std::pair<Kind, std::string_view>, N>& names, Kind kind) {
    for (const auto& [known, name] : names) {
        if (known == kind) {
            return name;
        }
    }
    return "?";
}

// The longest result, "0xffffffff", is ten characters and a terminator, so it fits the buffer.
// ReadNumber recognises the "0x" prefix when the text is read back.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// AllDesktops is written as a word rather than as its number; ReadDesktop accepts the same word.
std::string DesktopText(std::uint32_t desktop) {
    return desktop == AllDesktops ? "all" : std::to_string(desktop);
}

// "a,b,c" of the flags that are set, or "-".
std::string Flags(std::initializer_list<std::pair<bool, std::string_view>> flags) {
    std::string text;
    for (const auto& [set, name] : flags) {
        if (set) {
            text += text.empty() ? "" : ",";
            text += name;
        }
    }
    return text.empty() ? "-" : text;
}

// Strips spaces at both ends but a carriage return only at the back, so lines ending in CR LF read
// like plain ones. Tabs stay, and would make the word next to them unknown. The result is a view
// into the caller's text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Splits at `separator`, each part trimmed; empty parts dropped.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    // The separator must not be empty, or the text would never get shorter and the loop would not
    // end. The parts are views into `text`, so its storage has to outlive them. Splitting "a  b"
    // at one space finds an empty part between the two spaces and drops it, giving "a" and "b".
    while (true) {
        const std::size_t at = text.find(separator);
        const std::string_view part = Trim(text.substr(0, at));
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + separator.size());
    }
}

// Decimal, or hexadecimal after "0x": "0x1f" gives 31. The prefix is removed first because
// std::from_chars does not accept it.
template <typename Number> std::optional<Number> ReadNumber(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x")) {
        text.remove_prefix(2);
        base = 16;
    }
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text has to be used up, so "12ab" fails although it starts with a number. Empty
    // text, a bare "0x" and a value too large for the type fail too.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint32_t> ReadDesktop(std::string_view text) {
    return text == "all" ? std::optional<std::uint32_t>(AllDesktops)
                         : ReadNumber<std::uint32_t>(text);
}

// Whether `flags` ("a,b" or "-") names only known flags; sets those it names.
bool ReadFlags(std::string_view flags,
               std::initializer_list<std::pair<bool*, std::string_view>> known) {
    if (flags == "-") {
        return true;
    }
    // Flags before an unknown one have already been set when this returns false, so callers drop
    // the whole structure on failure. Flags not named keep the value they had.
    for (const std::string_view flag : Split(flags, ",")) {
        bool found = false;
        for (const auto& [value, name] : known) {
            if (name == flag) {
                *value = true;
                found = true;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// "key=value" → value, when the word has that key.
std::optional<std::string_view> Value(std::string_view word, std::string_view key) {
    // The size is compared first so that indexing at key.size() stays inside the word. Requiring
    // "=" right there keeps a longer word that merely starts with the key from matching.
    if (word.size() > key.size() && word.starts_with(key) && word[key.size()] == '=') {
        return word.substr(key.size() + 1);
    }
    return std::nullopt;
}

} // namespace

std::string_view NameOf(EventKind kind) {
    return NameIn(EventNames, kind);
}

std::string_view NameOf(ActionKind kind) {
    return NameIn(ActionNames, kind);
}

// Builds the line ParseEvent reads, with fields parted by " | ". An example is "1200 Restacked |
// active=0x2a menu | timer=viewable,above desktop=1/0 link=0x0 | 0x2a=fullscreen,covers". The word
// after the event name depends on the kind: a quoted name, a window id or nothing.
std::string FormatEvent(const Event& event, const Facts& facts) {
    std::string line = std::to_string(facts.now) + " " + std::string(NameOf(event.kind));
    if (event.kind == EventKind::WindowManager) {
        line += " \"" + std::string(RowOf(event.desktop).name) + "\"";
    } else if (event.kind == EventKind::ActiveState || event.kind == EventKind::Destroyed) {
        line += " " + Hex(event.window);
    }
    line += " | active=" + Hex(facts.active);
    line += facts.activeIsOurs ? " ours" : "";
    line += facts.activeIsTimer ? " timer" : "";
    line += facts.menuOrDialogOpen ? " menu" : "";
    const TimerFacts& timer = facts.timer;
    line += " | timer=" + Flags({{timer.viewable, "viewable"},
                                 {timer.hidden, "hidden"},
                                 {timer.iconic, "iconic"},
                                 {timer.above, "above"},
                                 {timer.utility, "utility"}});
    line += " desktop=" + DesktopText(timer.desktop) + "/" + DesktopText(timer.currentDesktop);
    line += " link=" + Hex(timer.linkedTo);
    // Written even when there are no windows, so the line then ends in " |". ParseEvent strips
    // that ending.
    line += " |";
    for (const WindowFacts& window : facts.windows) {
        line += " " + Hex(window.id) + "=" +
                Flags({{window.fullScreen, "fullscreen"},
                       {window.hidden, "hidden"},
                       {window.viewable, "viewable"},
                       {window.coversTimer, "covers"}});
    }
    return line;
}

// Gives for example "1200 -> Link 0x2a; Raise | wake=1500", or "1200 -> nothing" without actions.
// A wake time can follow "nothing" too, since the two are independent.
std::string FormatDecision(Millis now, const Decision& decision) {
    std::string line = std::to_string(now) + " ->";
    if (decision.actions.empty()) {
        line += " nothing";
    }
    bool first = true;
    for (const Action& action : decision.actions) {
        line += first ? " " : "; ";
        first = false;
        line += NameOf(action.kind);
        switch (action.kind) {
        case ActionKind::Watch:
        case ActionKind::Unwatch:
        case ActionKind::Link:
        case ActionKind::Activate:
            line += " " + Hex(action.window);
            break;
        case ActionKind::MoveToDesktop:
            line += " " + DesktopText(action.desktop);
            break;
        default:
            break;
        }
    }
    if (decision.wakeAt) {
        line += " | wake=" + std::to_string(*decision.wakeAt);
    }
    return line;
}

std::optional<TracedEvent> ParseEvent(std::string_view line) {
    line = Trim(line);
    // Trimming has removed any space after the last bar, so " | " would not match it, and the bar
    // would stay in the timer field as an unknown word and make the line fail.
    if (line.ends_with(" |")) {
        line.remove_suffix(2); // no windows read
    }
    const std::vector<std::string_view> parts = Split(line, " | ");
    // Three fields are always needed: the head, the active window and the timer. The fourth, the
    // windows, is there only when at least one was written.
    if (parts.size() < 3 || parts.size() > 4) {
        return std::nullopt;
    }
    TracedEvent traced;
    Event& event = traced.event;
    Facts& facts = traced.facts;

    // "<now> <Event> [argument]"
    const std::vector<std::string_view> head = Split(parts[0], " ");
    if (head.size() < 2) {
        return std::nullopt;
    }
    const auto now = ReadNumber<Millis>(head[0]);
    const auto kind = KindNamed(EventNames, head[1]);
    if (!now || !kind) {
        return std::nullopt;
    }
    facts.now = *now;
    event.kind = *kind;
    // The name may contain spaces, so it is taken from the first quote to the end of the field
    // instead of from `head`: in 0 WindowManager "A B" the head has four words. A missing quote
    // leaves `rest` empty, and a lone one leaves it one character long; both are rejected.
    if (event.kind == EventKind::WindowManager) {
        const std::string_view rest = parts[0].substr(
            parts[0].find('"') == std::string_view::npos ? parts[0].size() : parts[0].find('"'));
        if (rest.size() < 2 || rest.back() != '"') {
            return std::nullopt;
        }
        event.desktop = DesktopNamed(rest.substr(1, rest.size() - 2));
    } else if (event.kind == EventKind::ActiveState || event.kind == EventKind::Destroyed) {
        const auto window = head.size() == 3 ? ReadNumber<WindowId>(head[2]) : std::nullopt;
        if (!window) {
            return std::nullopt;
        }
        event.window = *window;
    } else if (head.size() != 2) {
        // Other kinds carry no argument, so an extra word means the line isn't in the expected
        // form.
        return std::nullopt;
    }

    // "active=<id> [ours] [timer] [menu]"
    for (const std::string_view word : Split(parts[1], " ")) {
        if (const auto active = Value(word, "active")) {
            const auto id = ReadNumber<WindowId>(*active);
            if (!id) {
                return std::nullopt;
            }
            facts.active = *id;
        } else if (word == "ours") {
            facts.activeIsOurs = true;
        } else if (word == "timer") {
            facts.activeIsTimer = true;
        } else if (word == "menu") {
            facts.menuOrDialogOpen = true;
        } else {
            return std::nullopt;
        }
    }

    // "timer=<flags> desktop=<d>/<current> link=<id>"
    TimerFacts& timer = facts.timer;
    for (const std::string_view word : Split(parts[2], " ")) {
        if (const auto flags = Value(word, "timer")) {
            if (!ReadFlags(*flags, {{&timer.viewable, "viewable"},
                                    {&timer.hidden, "hidden"},
                                    {&timer.iconic, "iconic"},
                                    {&timer.above, "above"},
                                    {&timer.utility, "utility"}})) {
                return std::nullopt;
            }
        } else if (const auto desktops = Value(word, "desktop")) {
            // The part before the slash is the timer's desktop and the part after it the current
            // one, so "all/2" reads as a timer on all desktops while desktop 2 is shown. Without a
            // slash `current` stays empty and the line is rejected.
            const std::size_t slash = desktops->find('/');
            const auto desktop = ReadDesktop(desktops->substr(0, slash));
            const auto current = slash == std::string_view::npos
                                     ? std::nullopt
                                     : ReadDesktop(desktops->substr(slash + 1));
            if (!desktop || !current) {
                return std::nullopt;
            }
            timer.desktop = *desktop;
            timer.currentDesktop = *current;
        } else if (const auto link = Value(word, "link")) {
            const auto id = ReadNumber<WindowId>(*link);
            if (!id) {
                return std::nullopt;
            }
            timer.linkedTo = *id;
        } else {
            return std::nullopt;
        }
    }

    // "<id>=<flags> ..."
    if (parts.size() == 4) {
        for (const std::string_view word : Split(parts[3], " ")) {
            const std::size_t equals = word.find('=');
            const auto id = equals == std::string_view::npos
                                ? std::nullopt
                                : ReadNumber<WindowId>(word.substr(0, equals));
            WindowFacts window;
            // The id is tested first, so the flags are not read when the "=" is missing and
            // `equals` is no real position.
            if (!id || !ReadFlags(word.substr(equals + 1), {{&window.fullScreen, "fullscreen"},
                                                            {&window.hidden, "hidden"},
                                                            {&window.viewable, "viewable"},
                                                            {&window.coversTimer, "covers"}})) {
                return std::nullopt;
            }
            window.id = *id;
            facts.windows.push_back(window);
        }
    }
    return traced;
}

std::optional<Decision> ParseDecision(std::string_view line) {
    const std::size_t arrow = line.find(" ->");
    // The time before the arrow must be a number but is not returned, since Decision has no place
    // for it; the event line before it carries the same time.
    if (arrow == std::string_view::npos || !ReadNumber<Millis>(Trim(line.substr(0, arrow)))) {
        return std::nullopt;
    }
    const std::vector<std::string_view> parts = Split(line.substr(arrow + 3), " | ");
    if (parts.empty() || parts.size() > 2) {
        return std::nullopt;
    }
    Decision decision;
    if (parts[0] != "nothing") {
        for (const std::string_view text : Split(parts[0], "; ")) {
            // Split drops empty parts, so `text` holds at least one word and words[0] exists.
            const std::vector<std::string_view> words = Split(text, " ");
            const auto kind = KindNamed(ActionNames, words[0]);
            if (!kind || words.size() > 2) {
                return std::nullopt;
            }
            Action action{.kind = *kind};
            if (words.size() == 2) {
                // The argument of MoveToDesktop is a desktop, which may be "all"; after another
                // kind it is read as a window id. It lands in the matching member of the action
                // below.
                const auto value = *kind == ActionKind::MoveToDesktop
                                       ? ReadDesktop(words[1])
                                       : ReadNumber<std::uint32_t>(words[1]);
                if (!value) {
                    return std::nullopt;
                }
                (*kind == ActionKind::MoveToDesktop ? action.desktop : action.window) = *value;
            }
            decision.actions.push_back(action);
        }
    }
    if (parts.size() == 2) {
        const auto wake = Value(parts[1], "wake");
        const auto at = wake ? ReadNumber<Millis>(*wake) : std::nullopt;
        if (!at) {
            return std::nullopt;
        }
        decision.wakeAt = *at;
    }
    return decision;
}

// Expects event and decision lines in turn, with blank lines and "#" lines allowed anywhere, even
// between the two of a pair. A step is added at its event with an empty decision, which the next
// line fills in. Lines count from 1, and a step keeps the number of its event line.
std::vector<TraceStep> ReadTrace(std::istream& in) {
    std::vector<TraceStep> steps;
    std::string line;
    int number = 0;
    bool awaitingDecision = false;
    // Starts out true so that the first step opens a session even if no session line comes before
    // it. Afterwards a session line sets it again and the next event takes it over.
    bool newSession = true;
    while (std::getline(in, line)) {
        ++number;
        const std::string_view text = Trim(line);
        if (text.starts_with(SessionLine)) {
            newSession = true;
        }
        if (text.empty() || text.front() == '#') {
            continue;
        }
        if (awaitingDecision) {
            const auto decision = ParseDecision(text);
            if (!decision) {
                throw std::runtime_error("line " + std::to_string(number) +
                                         ": no decision: " + line);
            }
            steps.back().decided = *decision;
            awaitingDecision = false;
            continue;
        }
        const auto traced = ParseEvent(text);
        if (!traced) {
            throw std::runtime_error("line " + std::to_string(number) + ": no event: " + line);
        }
        steps.push_back({*traced, {}, number, newSession});
        newSession = false;
        awaitingDecision = true;
    }
    // A trace that stops after an event has no decision for its last step. The number reported is
    // that of the last line read, which may be a comment or blank line after that event.
    if (awaitingDecision) {
        throw std::runtime_error("line " + std::to_string(number) +
                                 ": an event without a decision");
    }
    return steps;
}

TraceFile::TraceFile(std::string_view about) {
    const char* path = std::getenv("DEFENCE_TIMER_ABOVE_TRACE");
    if (path == nullptr || *path == '\0') {
        return;
    }
    // Appends, so several sessions can share one file, each under its own session line. With "e"
    // the descriptor is closed in programs this process executes. If opening fails, file_ is null
    // and nothing is traced.
    file_ = std::fopen(path, "ae");
    if (file_ != nullptr) {
        // Line buffering hands each finished line to the system at once, so a crash later on
        // doesn't lose it. It has to be set before the first output to the stream.
        std::setvbuf(file_, nullptr, _IOLBF, 0);
        // The views need not end in a null character, so their lengths are passed along with the
        // pointers.
        std::fprintf(file_, "%.*s: %.*s\n", static_cast<int>(SessionLine.size()),
                     SessionLine.data(), static_cast<int>(about.size()), about.data());
    }
}

TraceFile::~TraceFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void TraceFile::Write(const Event& event, const Facts& facts, const Decision& decision) {
    // Without an open file nothing is even formatted, so tracing costs only this test. Both lines
    // carry facts.now, and they go out together in the event-then-decision order ReadTrace needs.
    if (file_ != nullptr) {
        std::fprintf(file_, "%s\n%s\n", FormatEvent(event, facts).c_str(),
                     FormatDecision(facts.now, decision).c_str());
    }
}
