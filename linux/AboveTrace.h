#pragma once

// The decisions about staying above the slides, written down one line each: an event with the
// facts read for it, then what was decided. The X11 side writes them to the file named by
// DEFENCE_TIMER_ABOVE_TRACE; tests read recorded ones back and replay them through the core.
//
//   1523 ActiveChanged | active=0x800003 | timer=viewable,above desktop=0/0 link=0 |
//        0x800003=fullscreen,viewable,covers                                  (one line)
//   1523 -> Watch 0x800003; Link 0x800003; Raise | wake=3023
//
// Times are milliseconds from the start of the trace; lines starting with '#' are comments, and
// "# session" begins the events one core decided on (one window kept on top, in one process).

#include "AboveCore.h"

#include <cstdio>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string_view NameOf(EventKind kind);
std::string_view NameOf(ActionKind kind);

std::string FormatEvent(const Event& event, const Facts& facts);
std::string FormatDecision(Millis now, const Decision& decision);

struct TracedEvent {
    Event event;
    Facts facts;
};

// Null when the line is no event line (a decision, a comment) or cannot be read.
std::optional<TracedEvent> ParseEvent(std::string_view line);
std::optional<Decision> ParseDecision(std::string_view line);

// A recorded trace: each event with the decision written after it.
struct TraceStep {
    TracedEvent traced;
    Decision decided;
    int line = 0;               // of the event, from 1
    bool startsSession = false; // the first event a core decided on
};

// The line that begins a session in a trace, followed by what it is about.
inline constexpr std::string_view SessionLine = "# session";

// Throws std::runtime_error naming the line that cannot be read.
std::vector<TraceStep> ReadTrace(std::istream& in);

// The file DEFENCE_TIMER_ABOVE_TRACE names, when it names one: appended to a line at a time
// (other processes may write there too), from a session line saying what the session is about.
class TraceFile {
  public:
    explicit TraceFile(std::string_view about);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // An event with the facts read for it, and what was decided.
    void Write(const Event& event, const Facts& facts, const Decision& decision);

  private:
    std::FILE* file_ = nullptr;
};
