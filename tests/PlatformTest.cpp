/*
 * Checks which Qt platform plugin the program settles on for a given desktop, and the one-line
 * messages it prints when it cannot use one. The inputs are plain values: tables of made-up
 * display variables, arguments and plugin lists go through ChoosePlatform, IsWaylandSession and
 * ReadPlatformArguments, and the results are compared with the answers written in each row. The
 * two display failure messages are checked the same way, from a display name and, for X11, the
 * server's own words. The rows share the plugin lists and message pieces defined first, so a
 * change to one of those changes the expectation of each row that uses it.
 */
#include "Platform.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {
// The platform plugins of Debian 12's Qt 6.4 without its Wayland plugins, and with them.
const std::vector<std::string_view> QtBase = {"eglfs",     "linuxfb",      "minimal", "minimalegl",
                                              "offscreen", "vkkhrdisplay", "vnc",     "xcb"};
// QtBase plus "wayland" and "wayland-egl". The pair of lists separates two outcomes of one
// environment: with only wayland-0 to show windows on, this list starts "wayland", while QtBase
// ends in NoXWaylandNoPlugin.
const std::vector<std::string_view> QtWithWayland = {
    "eglfs",        "linuxfb", "minimal", "minimalegl", "offscreen",
    "vkkhrdisplay", "vnc",     "xcb",     "wayland",    "wayland-egl"};
// Also lacks "vnc", which the case of a VNC choice that cannot start depends on. Adding a plugin
// here can turn an expected refusal into a start.
const std::vector<std::string_view> QtWithoutXcb = {"offscreen", "minimal", "wayland"};

// The reason that follows SetAside when an X display is preferred on a Wayland session. The
// display is written out as :0, so a row that uses this text must also set X11Display to ":0".
const std::string ThroughXWayland =
    "the timer runs through XWayland (DISPLAY=:0), the only way it stays above the slides; "
    "-platform wayland runs it as a Wayland window";
// The value goes into the message exactly as it was set, even where the choice reads it more
// loosely: "Wayland-EGL:option" is recognised as a Wayland plugin, yet is quoted with its capitals
// and its option. The text ends in a colon and a space, so the caller has to append the reason.
std::string SetAside(const std::string& value) {
    return "defence-timer: QT_QPA_PLATFORM=" + value +
           " is the desktop's default for Qt programs, set aside: ";
}
// A whole message, used without a tail. The same text is expected whether QT_QPA_PLATFORM is unset
// or says wayland, since the remedy is the same in both cases.
const std::string NoXWaylandNoPlugin =
    "defence-timer: there is no X display (XWayland) and Qt's platform plugin \"wayland\" is not "
    "installed (Debian: qt6-wayland); set DISPLAY to the session's XWayland display, where the "
    "timer stays above the slides, or install it to run the timer as a Wayland window";
// Starts with a semicolon because it continues the list of reasons. For "wayland;xcb" with no
// display the message reads: the missing wayland plugin, semicolon, the missing X display, and
// then this tail.
const std::string ArgumentTail =
    "; start it without -platform to let it choose where its windows go";
// The counterpart of ArgumentTail for a name that came from the variable. The advice has to name
// the source of the choice, or the user would not know what to take back.
const std::string VariableTail = "; unset QT_QPA_PLATFORM to let it choose where its windows go";

// Rows fill this struct by position, so reordering the fields means reordering the rows too.
// Neighbouring fields of the same type, such as plugin and setQtPlatform, would be swapped without
// a compile error.
struct Case {
    // Printed with a failed check, the only clue to which row it was.
    const char* what;
    // Rows name only the members that matter, in the order DisplayEnvironment declares them, as
    // C++ requires; the others keep their defaults and stand for unset. An empty variable counts
    // as unset too, but an empty PlatformArgument does not: it is a choice that names no plugin
    // and is refused, even with X11Display at ":0".
    DisplayEnvironment environment;
    // When false, plugin and setQtPlatform are "" and message says why. When true, message may
    // still carry a notice, such as a desktop default that was set aside.
    bool starts;
    const char* plugin;        // the plugin the toolkit starts with
    // Equals plugin when the program made the choice itself. It is "" when -platform or an
    // off-screen QT_QPA_PLATFORM was followed, because the toolkit then already has the name from
    // the user.
    const char* setQtPlatform; // what QT_QPA_PLATFORM is set to ("": left as it is)
    // A std::string, unlike its neighbours, because many rows join it from the pieces above.
    std::string message;       // the line on stderr ("": none)
};

// The rows pin an order of precedence: -platform, then a QT_QPA_PLATFORM that names an off-screen
// or other non-window-system plugin, then an X display, then a Wayland one. So "wayland;offscreen"
// with DISPLAY at :0 and QtBase gives "offscreen": the list is followed despite the X display, and
// its first name is passed over as not installed. The table must stay below the plugin lists and
// message pieces, since objects in one file are initialised in the order of their definition and
// the rows are built from them.
const Case Cases[] = {
    // Nothing asked for: an X display wherever there is one, as X11 or through XWayland.
    {"X11 session",
     {.X11Display = ":0", .SessionType = "x11", .InstalledPlugins = QtBase},
     true,
     "xcb",
     "xcb",
     ""},
    {"X11 display only", {.X11Display = ":1", .InstalledPlugins = QtBase}, true, "xcb", "xcb", ""},
    {"Wayland session with XWayland",
     {.WaylandDisplay = "wayland-0",
      .X11Display = ":0",
      .SessionType = "wayland",
      .InstalledPlugins = QtBase},
     true,
     "xcb",
     "xcb",
     ""},
    {"Wayland socket with XWayland, session type unknown",
     {.WaylandDisplay = "wayland-0", .X11Display = ":0", .InstalledPlugins = QtBase},
     true,
     "xcb",
     "xcb",
     ""},
    {"Wayland session type with XWayland, socket by default",
     {.X11Display = ":0", .SessionType = "wayland", .InstalledPlugins = QtWithWayland},
     true,
     "xcb",
     "xcb",
     ""},
    {"Wayland without XWayland, Qt's Wayland plugin installed",
     {.WaylandDisplay = "wayland-0", .SessionType = "wayland", .InstalledPlugins = QtWithWayland},
     true,
     "wayland",
     "wayland",
     ""},
    {"Wayland without XWayland nor Qt's Wayland plugin",
     {.WaylandDisplay = "wayland-0", .SessionType = "wayland", .InstalledPlugins = QtBase},
     false,
     "",
     "",
     NoXWaylandNoPlugin},

    // The desktop's QT_QPA_PLATFORM for every Qt program is set aside for an X display.
    {"desktop exports wayland, XWayland there, Qt's Wayland plugin missing",
     {.QtPlatform = "wayland",
      .WaylandDisplay = "wayland-1",
      .X11Display = ":0",
      .SessionType = "wayland",
      .InstalledPlugins = QtBase},
     true,
     "xcb",
     "xcb",
     SetAside("wayland") + ThroughXWayland},
    {"desktop exports wayland, XWayland there, Qt's Wayland plugin installed",
     {.QtPlatform = "wayland",
      .WaylandDisplay = "wayland-1",
      .X11Display = ":0",
      .SessionType = "wayland",
      .InstalledPlugins = QtWithWayland},
     true,
     "xcb",
     "xcb",
     SetAside("wayland") + ThroughXWayland},
    {"desktop exports a list, Wayland first",
     {.QtPlatform = "wayland;xcb",
      .WaylandDisplay = "wayland-1",
      .X11Display = ":0",
      .InstalledPlugins = QtWithWayland},
     true,
     "xcb",
     "xcb",
     SetAside("wayland;xcb") + ThroughXWayland},
    {"desktop exports one of the Wayland plugins, with options, in capitals",
     {.QtPlatform = "Wayland-EGL:option",
      .X11Display = ":0",
      .SessionType = "wayland",
      .InstalledPlugins = QtWithWayland},
     true,
     "xcb",
     "xcb",
     SetAside("Wayland-EGL:option") + ThroughXWayland},
    {"desktop exports xcb on a Wayland session",
     {.QtPlatform = "xcb",
      .WaylandDisplay = "wayland-0",
      .X11Display = ":0",
      .InstalledPlugins = QtBase},
     true,
     "xcb",
     "xcb",
     ""},
    {"desktop exports a list, X11 first",
     {.QtPlatform = "xcb;wayland",
      .WaylandDisplay = "wayland-0",
      .X11Display = ":0",
      .InstalledPlugins = QtWithWayland},
     true,
     "xcb",
     "xcb",
     ""},
    {"desktop exports wayland on an X11 session",
     {.QtPlatform = "wayland",
      .X11Display = ":0",
      .SessionType = "x11",
      .InstalledPlugins = QtWithWayland},
     true,
     "xcb",
     "xcb",
     SetAside("wayland") + "there is no Wayland display; the timer runs on the X display :0"},
    {"desktop exports wayland, no XWayland, Qt's Wayland plugin installed",
     {.QtPlatform = "wayland",
      .WaylandDisplay = "wayland-1",
      .SessionType = "wayland",
      .InstalledPlugins = QtWithWayland},
     true,
     "wayland",
     "wayland",
     ""},
    {"desktop exports wayland, no XWayland nor Qt's Wayland plugin",
     {.QtPlatform = "wayland",
      .WaylandDisplay = "wayland-1",
      .SessionType = "wayland",
      .InstalledPlugins = QtBase},
     false,
     "",
     "",
     NoXWaylandNoPlugin},
    {"desktop exports xcb, no XWayland, Qt's Wayland plugin installed",
     {.QtPlatform = "xcb", .WaylandDisplay = "wayland-1", .InstalledPlugins = QtWithWayland},
     true,
     "wayland",
     "wayland",
     SetAside("xcb") + "there is no X display (DISPLAY is not set); the timer runs as a Wayland "
                       "window, which cannot stay above the slides"},
    {"desktop exports wayland, no display at all",
     {.QtPlatform = "wayland", .InstalledPlugins = QtWithWayland},
     false,
     "",
     "",
     std::string(NoDisplayMessage)},
    {"desktop exports xcb, no display at all",
     {.QtPlatform = "xcb", .InstalledPlugins = QtBase},
     false,
     "",
     "",
     std::string(NoDisplayMessage)},

    // Qt's X11 plugin missing.
    {"XWayland there without Qt's X11 plugin",
     {.WaylandDisplay = "wayland-0", .X11Display = ":0", .InstalledPlugins = QtWithoutXcb},
     true,
     "wayland",
     "wayland",
     "defence-timer: Qt's platform plugin \"xcb\" is not installed (Debian: libqt6gui6) for the X "
     "display :0, so the timer runs as a Wayland window, which cannot stay above the slides"},
    {"X11 display without Qt's X11 plugin",
     {.X11Display = ":0", .InstalledPlugins = QtWithoutXcb},
     false,
     "",
     "",
     "defence-timer: Qt's platform plugin \"xcb\" is not installed (Debian: libqt6gui6) for the X "
     "display :0; install it"},

    // -platform NAME on the command line: the choice for this run, followed or said impossible.
    {"-platform wayland with XWayland there",
     {.QtPlatform = "xcb",
      .WaylandDisplay = "wayland-0",
      .X11Display = ":0",
      .PlatformArgument = "wayland",
      .InstalledPlugins = QtWithWayland},
     true,
     "wayland",
     "",
     ""},
    {"-platform wayland without Qt's Wayland plugin",
     {.WaylandDisplay = "wayland-0",
      .X11Display = ":0",
      .PlatformArgument = "wayland",
      .InstalledPlugins = QtBase},
     false,
     "",
     "",
     "defence-timer: -platform wayland cannot start: Qt's platform plugin \"wayland\" is not "
     "installed (Debian: qt6-wayland)" +
         ArgumentTail},
    {"-platform wayland without a Wayland display",
     {.X11Display = ":0", .PlatformArgument = "wayland", .InstalledPlugins = QtWithWayland},
     false,
     "",
     "",
     "defence-timer: -platform wayland cannot start: \"wayland\" needs a Wayland display and "
     "WAYLAND_DISPLAY is not set" +
         ArgumentTail},
    {"-platform xcb over the desktop's wayland",
     {.QtPlatform = "wayland",
      .WaylandDisplay = "wayland-0",
      .X11Display = ":0",
      .PlatformArgument = "xcb",
      .InstalledPlugins = QtWithWayland},
     true,
     "xcb",
     "",
     ""},
    {"-platform xcb without an X display",
     {.WaylandDisplay = "wayland-0", .PlatformArgument = "xcb", .InstalledPlugins = QtBase},
     false,
     "",
     "",
     "defence-timer: -platform xcb cannot start: \"xcb\" needs an X display and DISPLAY is not "
     "set" +
         ArgumentTail},
    {"-platform list: the first that can start",
     {.WaylandDisplay = "wayland-0",
      .X11Display = ":0",
      .PlatformArgument = "wayland;xcb",
      .InstalledPlugins = QtBase},
     true,
     "xcb",
     "",
     ""},
    {"-platform list, none can start",
     {.PlatformArgument = "wayland;xcb", .InstalledPlugins = QtBase},
     false,
     "",
     "",
     "defence-timer: -platform wayland;xcb cannot start: Qt's platform plugin \"wayland\" is not "
     "installed (Debian: qt6-wayland); \"xcb\" needs an X display and DISPLAY is not set" +
         ArgumentTail},
    {"-platform with an empty name",
     {.X11Display = ":0", .PlatformArgument = "", .InstalledPlugins = QtBase},
     false,
     "",
     "",
     "defence-timer: -platform  cannot start: it names no platform plugin" + ArgumentTail},
    {"-platform offscreen without any display",
     {.PlatformArgument = "offscreen", .InstalledPlugins = QtBase},
     true,
     "offscreen",
     "",
     ""},

    // A QT_QPA_PLATFORM that names no window system is a choice for this program: followed.
    {"user chose an off-screen platform without any display",
     {.QtPlatform = "offscreen", .InstalledPlugins = QtBase},
     true,
     "offscreen",
     "",
     ""},
    {"user chose an off-screen platform with a display",
     {.QtPlatform = "offscreen",
      .WaylandDisplay = "wayland-0",
      .X11Display = ":0",
      .InstalledPlugins = QtBase},
     true,
     "offscreen",
     "",
     ""},
    {"user chose an off-screen platform with its options",
     {.QtPlatform = "offscreen:fontengine=freetype", .InstalledPlugins = QtBase},
     true,
     "offscreen",
     "",
     ""},
    {"user chose the minimal platform",
     {.QtPlatform = "minimal", .InstalledPlugins = QtBase},
     true,
     "minimal",
     "",
     ""},
    {"user's list with an off-screen fallback",
     {.QtPlatform = "wayland;offscreen", .X11Display = ":0", .InstalledPlugins = QtBase},
     true,
     "offscreen",
     "",
     ""},
    {"user chose VNC, not installed",
     {.QtPlatform = "vnc", .X11Display = ":0", .InstalledPlugins = QtWithoutXcb},
     false,
     "",
     "",
     "defence-timer: QT_QPA_PLATFORM=vnc cannot start: Qt's platform plugin \"vnc\" is not "
     "installed (Debian: qt6-qpa-plugins)" +
         VariableTail},
    {"user chose a plugin nobody ships",
     {.QtPlatform = "nosuch", .X11Display = ":0", .InstalledPlugins = QtBase},
     false,
     "",
     "",
     "defence-timer: QT_QPA_PLATFORM=nosuch cannot start: Qt's platform plugin \"nosuch\" is not "
     "installed" +
         VariableTail},

    // Nowhere to show a window.
    {"nothing at all",
     {.InstalledPlugins = QtWithWayland},
     false,
     "",
     "",
     std::string(NoDisplayMessage)},
    {"a text console's session",
     {.SessionType = "tty", .InstalledPlugins = QtBase},
     false,
     "",
     "",
     std::string(NoDisplayMessage)},
    {"a Wayland session type alone, no display",
     {.SessionType = "wayland", .InstalledPlugins = QtWithWayland},
     false,
     "",
     "",
     std::string(NoDisplayMessage)},
    {"empty variables count as unset",
     {.QtPlatform = "",
      .WaylandDisplay = "",
      .X11Display = "",
      .SessionType = "",
      .InstalledPlugins = QtWithWayland},
     false,
     "",
     "",
     std::string(NoDisplayMessage)},
};
} // namespace

// No combination of displays, variables, arguments and installed plugins leaves the toolkit a
// platform it cannot start (it would abort): the timer starts with one it can, or says in one
// line what is missing.
TEST(Platform, ChoiceFollowsTheEnvironment) {
    // The checks in the loop are EXPECT, not ASSERT, so a failing row does not hide the results of
    // the rows after it.
    for (const Case& c : Cases) {
        // Lasts until the end of this iteration, so a failure below carries the name of its own
        // row only.
        SCOPED_TRACE(c.what);
        // One call supplies the fields compared below, so they are checked as a consistent set and
        // not as separate answers.
        const PlatformChoice choice = ChoosePlatform(c.environment);
        EXPECT_EQ(choice.Starts, c.starts);
        EXPECT_EQ(choice.Plugin, c.plugin);
        // For rows with "" this checks that the user's own choice is not overwritten.
        EXPECT_EQ(choice.SetQtPlatform, c.setQtPlatform);
        EXPECT_EQ(choice.Message, c.message);
        // Not made redundant by the comparison above: it holds the one-line rule even if a line
        // break were put into both the program's text and the table's.
        EXPECT_EQ(choice.Message.find('\n'), std::string::npos);
        if (!choice.Starts) {
            // Guards the table as well. A row with starts false and an empty message would satisfy
            // the comparisons above, yet the program would end without a word.
            EXPECT_FALSE(choice.Message.empty());
        }
    }
}

// The desktops are told of a Wayland session by the rule the choice above follows.
TEST(Platform, AWaylandSessionIsNamedByItsSocketOrItsType) {
    // Local to this test, as the answer is a single yes or no and needs no plugin or message.
    struct SessionCase {
        const char* what;
        DisplayEnvironment environment;
        bool wayland;
    };
    // The socket or the session type is enough by itself. The row with QtPlatform "xcb" shows that
    // the plugin does not enter into it: the windows go through XWayland, but the session is still
    // a Wayland one, so the answer stays true.
    const SessionCase cases[] = {
        {.what = "X11 session",
         .environment = {.X11Display = ":0", .SessionType = "x11"},
         .wayland = false},
        {.what = "socket only", .environment = {.WaylandDisplay = "wayland-0"}, .wayland = true},
        {.what = "type only", .environment = {.SessionType = "wayland"}, .wayland = true},
        {.what = "the user chose X11 on a Wayland session",
         .environment = {.QtPlatform = "xcb", .WaylandDisplay = "wayland-0", .X11Display = ":0"},
         .wayland = true},
        {.what = "empty variables count as unset",
         .environment = {.WaylandDisplay = "", .SessionType = ""},
         .wayland = false},
    };
    for (const SessionCase& c : cases) {
        // With one check per row, the name is streamed onto it and no trace is needed.
        EXPECT_EQ(IsWaylandSession(c.environment), c.wayland) << c.what;
    }
}

namespace {
// Reduces the choice to the one question that matters before connecting: whether the X display
// will be used.
struct X11Case {
    const char* what;
    DisplayEnvironment environment;
    // False covers two outcomes: another plugin was chosen, or none could start.
    bool usesX11;
};

// A set DISPLAY alone does not decide it. With X11Display at ":0", -platform wayland and
// QT_QPA_PLATFORM=offscreen both expect false, because a dead X server must not stop a run that
// would never connect to it. Like Cases, the table has to stay below the plugin lists.
const X11Case X11Cases[] = {
    {"X11 session", {.X11Display = ":0", .SessionType = "x11", .InstalledPlugins = QtBase}, true},
    {"X11 display only", {.X11Display = ":1", .InstalledPlugins = QtBase}, true},
    {"Wayland session through XWayland",
     {.WaylandDisplay = "wayland-0",
      .X11Display = ":0",
      .SessionType = "wayland",
      .InstalledPlugins = QtBase},
     true},
    {"Wayland without XWayland",
     {.WaylandDisplay = "wayland-0", .SessionType = "wayland", .InstalledPlugins = QtWithWayland},
     false},
    {"user chose X11", {.QtPlatform = "xcb", .X11Display = ":0", .InstalledPlugins = QtBase}, true},
    // Said to have no display instead: there is no display name to try.
    {"user chose X11 without a display", {.QtPlatform = "xcb", .InstalledPlugins = QtBase}, false},
    {"user chose Wayland for this run with XWayland there",
     {.WaylandDisplay = "wayland-0",
      .X11Display = ":0",
      .PlatformArgument = "wayland",
      .InstalledPlugins = QtWithWayland},
     false},
    {"user chose off-screen with a display",
     {.QtPlatform = "offscreen", .X11Display = ":0", .InstalledPlugins = QtBase},
     false},
    {"nothing at all", {.InstalledPlugins = QtBase}, false},
};
} // namespace

// A display the toolkit would connect to is tried first; one it would not is left alone.
TEST(Platform, X11DisplayIsTriedOnlyWhenTheToolkitWillUseIt) {
    for (const X11Case& c : X11Cases) {
        SCOPED_TRACE(c.what);
        // Where nothing can start, Plugin is "" and so differs from "xcb", which gives the
        // expected false without a separate look at Starts.
        EXPECT_EQ(ChoosePlatform(c.environment).Plugin == "xcb", c.usesX11);
    }
}

namespace {
// Two optionals sit side by side here, platform first; swapping them in a row would still compile.
struct ArgumentsCase {
    const char* what;
    // Begins with the program's name, as main receives it. There is no null pointer at the end, so
    // the count passed along is the only bound the reader has.
    std::vector<const char*> argv;
    // nullopt means that no platform was asked for, while "" means that one was asked for with an
    // empty name. ChoosePlatform treats the two differently, so they must not be merged.
    std::optional<std::string_view> platform;
    std::optional<std::string_view> pluginPath;
};

// The rows fix how options take their values. In "-qwindowtitle -platform x" the first option
// consumes "-platform" as its value, so x is not a platform name. A trailing "-platform" has
// nothing to consume and counts as absent, "-platform=xcb" is not recognised, and of two
// "-platform" options the later one wins.
const ArgumentsCase ArgumentsCases[] = {
    {"none", {"defence-timer"}, std::nullopt, std::nullopt},
    {"-platform", {"defence-timer", "-platform", "wayland"}, "wayland", std::nullopt},
    {"--platform, as the toolkit also reads it",
     {"defence-timer", "--platform", "xcb"},
     "xcb",
     std::nullopt},
    {"the last one counts",
     {"defence-timer", "-platform", "wayland", "-platform", "xcb"},
     "xcb",
     std::nullopt},
    {"an empty name is still a name", {"defence-timer", "-platform", ""}, "", std::nullopt},
    {"-platform last, without a value", {"defence-timer", "-platform"}, std::nullopt, std::nullopt},
    {"-platform as the value of another option",
     {"defence-timer", "-qwindowtitle", "-platform", "x"},
     std::nullopt,
     std::nullopt},
    {"the plugin folder",
     {"defence-timer", "-platformpluginpath", "/opt/qt/platforms", "-platform", "vnc"},
     "vnc",
     "/opt/qt/platforms"},
    {"other arguments left alone",
     {"defence-timer", "platform", "-reverse", "-platform=xcb"},
     std::nullopt,
     std::nullopt},
};
} // namespace

// The platform asked for on the command line is read as the toolkit reads it.
TEST(Platform, PlatformArgumentsAreReadAsTheToolkitReadsThem) {
    for (const ArgumentsCase& c : ArgumentsCases) {
        SCOPED_TRACE(c.what);
        // The size is cast to int because the reader takes a count and an array in the shape of
        // main's parameters.
        const PlatformArguments arguments =
            ReadPlatformArguments(static_cast<int>(c.argv.size()), c.argv.data());
        // An expected nullopt is not met by an empty text, which keeps the row with the empty name
        // distinct from the row with no value.
        EXPECT_EQ(arguments.Platform, c.platform);
        // Checked in each row, so a platform name that strayed into the folder, or the reverse,
        // would show up.
        EXPECT_EQ(arguments.PluginPath, c.pluginPath);
    }
}

namespace {
// The three texts are plain pointers, so that expected can be null.
struct FailedCase {
    const char* what;
    const char* display;
    // The server's words as they arrive, line breaks and padding included; "" when it said
    // nothing.
    const char* serverReason;
    // Null means that the message must equal the one for a silent server, which saves writing that
    // text out again.
    const char* expected;
};

// White space is trimmed at both ends and each run inside becomes one space: "  No protocol\r\n
// specified \n" is quoted as "No protocol specified". A reason of nothing but white space leaves
// nothing to quote, so it has to read as "no X server answers there" and not as an empty
// quotation.
const FailedCase FailedCases[] = {
    {"no server", ":5", "",
     "defence-timer: cannot open display \":5\" (no X server answers there); start it as the "
     "desktop's user from its session, or set DISPLAY and XAUTHORITY to a display this user may "
     "use"},
    {"refused, as libxcb writes it: a reason and an empty line", ":0",
     "Authorization required, but no authorization protocol specified\n\n",
     "defence-timer: cannot open display \":0\" (the X server says: Authorization required, but "
     "no authorization protocol specified); start it as the desktop's user from its session, or "
     "set DISPLAY and XAUTHORITY to a display this user may use"},
    {"a reason over several lines with runs of spaces", "host:1.0",
     "  No protocol\r\n  specified \n",
     "defence-timer: cannot open display \"host:1.0\" (the X server says: No protocol "
     "specified); start it as the desktop's user from its session, or set DISPLAY and "
     "XAUTHORITY to a display this user may use"},
    {"only white space from the server", ":2", " \n\n", nullptr},
};
} // namespace

// Whatever the server said, the program's word on it is one line naming the display.
TEST(Platform, X11DisplayFailureIsOneLine) {
    for (const FailedCase& c : FailedCases) {
        SCOPED_TRACE(c.what);
        const std::string message = X11DisplayFailedMessage(c.display, c.serverReason);
        // Checked before the branch, so it also covers the row without a written text.
        EXPECT_EQ(message.find('\n'), std::string::npos);
        // The test for null must come first, as comparing a std::string with a null pointer is
        // undefined behaviour.
        if (c.expected != nullptr) {
            EXPECT_EQ(message, c.expected);
        } else {
            // The function serves as its own reference here. That is sound because the ":5" row
            // pins the wording for an empty reason in full.
            EXPECT_EQ(message, X11DisplayFailedMessage(c.display, ""));
        }
    }
}

// A Wayland socket where no compositor answers is said in one line naming it.
TEST(Platform, WaylandDisplayFailureIsOneLine) {
    const std::string message = WaylandDisplayFailedMessage("wayland-9");
    EXPECT_EQ(message.find('\n'), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so the result is 0 when the
    // message begins with this text and npos otherwise. The reason after the parenthesis is left
    // open, so rewording it does not break the test.
    EXPECT_EQ(message.rfind("defence-timer: cannot reach Wayland display \"wayland-9\" (", 0), 0u);
}
