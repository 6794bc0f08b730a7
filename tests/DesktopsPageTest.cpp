/*
 * Compares the Markdown desktops page with the rows the code holds, so that the two cannot drift
 * apart unnoticed. FromTheTable turns DesktopRows into the name, route and scene the page must
 * show; ProblemsOf reads the page line by line through CellsOf and Trimmed and returns one
 * sentence per mismatch. The first test runs this on the real page and prints the sentences, the
 * second feeds it small made-up pages to prove that each kind of mismatch is noticed. The last
 * test guards the route names, on which the comparison of routes rests.
 */
#include "AboveDesktops.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What the desktops page must say of one row: its line in the page's table of rows (header
// "| Row | Route | ... | Scene |") names the row, its route as `RouteName` in backticks, and its
// scene word for word.
struct Expected {
    std::string name;
    std::string route;
    std::string scene;
};

std::vector<Expected> FromTheTable() {
    std::vector<Expected> expected;
    for (const DesktopRow& row : DesktopRows()) {
        // The backticks are part of the expected text, so a route written without them on the page
        // counts as a different one.
        expected.push_back({std::string(row.name), "`" + std::string(RouteName(row.route)) + "`",
                            std::string(row.scene)});
    }
    return expected;
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // A carriage return is dropped at the end, so a page with CRLF line ends reads the same.
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The cells of a Markdown table line ("| a | b |"), or nothing when it is no table line.
std::optional<std::vector<std::string>> CellsOf(std::string_view line) {
    const std::string trimmed = Trimmed(line);
    // The size check keeps a lone "|" from serving as both the opening and the closing bar.
    if (trimmed.size() < 2 || trimmed.front() != '|' || trimmed.back() != '|') {
        return std::nullopt;
    }
    std::vector<std::string> cells;
    // Drops the outer bars, so "| a | b |" leaves " a | b " and gives two cells, with no empty
    // ones at the edges. The view points into trimmed; the cells are copies and outlive it.
    std::string_view rest = std::string_view(trimmed).substr(1, trimmed.size() - 2);
    for (;;) {
        const auto bar = rest.find('|');
        // Without a further bar, substr takes all that is left, so the last cell is stored before
        // the return and the result has at least one cell.
        cells.push_back(Trimmed(rest.substr(0, bar)));
        if (bar == std::string_view::npos) {
            return cells;
        }
        rest.remove_prefix(bar + 1);
    }
}

// What is wrong with the page for these rows, one sentence each; empty when it says what they say.
std::vector<std::string> ProblemsOf(std::string_view page, const std::vector<Expected>& rows) {
    struct Line {
        std::string name;
        std::string route;
        std::string scene;
        int number;
    };
    std::vector<Line> lines;
    bool found = false;
    int sceneAt = -1;
    std::istringstream in{std::string(page)};
    std::string text;
    int number = 0;
    bool inTable = false;
    while (std::getline(in, text)) {
        // Counted before any line is skipped, so the numbers in the messages are those of the page
        // itself, starting at 1.
        ++number;
        const auto cells = CellsOf(text);
        if (!cells) {
            // A line that is no table line ends the table, so the rows of a later table are not
            // taken for its own.
            inTable = false;
            continue;
        }
        // Only the first matching header opens the table. Row and Route must be its first two
        // cells, while Scene is looked up by name because other columns may stand before it.
        if (!found && cells->size() >= 3 && (*cells)[0] == "Row" && (*cells)[1] == "Route") {
            found = inTable = true;
            for (std::size_t i = 0; i < cells->size(); ++i) {
                if ((*cells)[i] == "Scene") {
                    sceneAt = static_cast<int>(i);
                }
            }
            continue;
        }
        // Passes over the lines of other tables and the rule under the header, whose first cell
        // starts with dashes.
        if (!inTable || cells->at(0).starts_with("---")) {
            continue;
        }
        // Gives an empty text when the line is too short or Scene has no column (-1), instead of
        // reading out of range.
        const auto cell = [&](int at) {
            return at >= 0 && static_cast<std::size_t>(at) < cells->size() ? (*cells)[at]
                                                                           : std::string();
        };
        lines.push_back({cell(0), cell(1), cell(sceneAt), number});
    }

    std::vector<std::string> problems;
    // Without a table every row would be reported as missing, so this one sentence stands for them
    // all.
    if (!found) {
        problems.push_back("no table of rows (a header \"| Row | Route | ... | Scene |\")");
        return problems;
    }
    // No return here: names and routes are still compared, and only the scene check is left out.
    if (sceneAt < 0) {
        problems.push_back("the table of rows has no column \"Scene\"");
    }
    std::set<std::string> names;
    for (const Expected& row : rows) {
        names.insert(row.name);
        const Line* mine = nullptr;
        for (const Line& line : lines) {
            if (line.name != row.name) {
                continue;
            }
            // The first line with the name is the one compared; later ones are reported but their
            // cells are not looked at.
            if (mine) {
                problems.push_back(row.name + ": a second line, line " +
                                   std::to_string(line.number));
                continue;
            }
            mine = &line;
        }
        if (!mine) {
            problems.push_back(row.name + ": no line in the table of rows");
            continue;
        }
        const std::string at = " (line " + std::to_string(mine->number) + ")";
        if (mine->route != row.route) {
            problems.push_back(row.name + ": the page names the route " + mine->route +
                               ", the row takes " + row.route + at);
        }
        if (sceneAt >= 0 && mine->scene != row.scene) {
            problems.push_back(row.name + ": the page names the scene \"" + mine->scene +
                               "\", the row's is \"" + row.scene + "\"" + at);
        }
    }
    // The other direction: names now holds every expected row, so a line not found in it belongs
    // to a row that is gone or renamed.
    for (const Line& line : lines) {
        if (!names.contains(line.name)) {
            problems.push_back(line.name + ": a line for no row (line " +
                               std::to_string(line.number) + ")");
        }
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& problems) {
    std::string joined;
    for (const std::string& problem : problems) {
        joined += problem + "\n";
    }
    return joined;
}

// The page a reader has says what the table of rows says.
TEST(AboveDesktopsPage, HasALineForEachRowNamingItsRouteAndItsScene) {
    std::ifstream file(DESKTOPS_PAGE);
    ASSERT_TRUE(file) << "cannot read " << DESKTOPS_PAGE;
    std::stringstream page;
    page << file.rdbuf();
    const std::vector<Expected> rows = FromTheTable();
    // Without this, no rows at all and a page table with only its header would pass as agreeing.
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> problems = ProblemsOf(page.str(), rows);
    EXPECT_TRUE(problems.empty()) << DESKTOPS_PAGE << " does not say what linux/AboveDesktops.cpp "
                                  << "says:\n"
                                  << Joined(problems);
}

// The reading of the page finds each way it can fall behind the rows.
TEST(AboveDesktopsPage, AStaleLineIsFound) {
    const std::vector<Expected> rows{
        {"Openbox", "`Link`", "tests/e2e test_slide_show (ctest e2e)"},
        {"JWM", "`None`", "tests/e2e test_slide_show: the slides cover it (ctest e2e-jwm)"},
    };
    const std::string header =
        "Prose before.\n\n| Row | Route | Habits | Scene |\n|---|---|---|---|\n";
    const std::string openbox = "| Openbox | `Link` | takes the link along | "
                                "tests/e2e test_slide_show (ctest e2e) |\n";
    const std::string jwm = "| JWM | `None` | none | "
                            "tests/e2e test_slide_show: the slides cover it (ctest e2e-jwm) |\n";
    struct Case {
        const char* what;
        std::string page;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"as the rows say", header + openbox + jwm, {}},
        {"in another order, prose after", header + jwm + openbox + "\nProse after.\n", {}},
        {"a row without its line", header + openbox, {"JWM: no line in the table of rows"}},
        {"a line naming another route",
         header + openbox +
             "| JWM | `AboveIsEnough` | none | "
             "tests/e2e test_slide_show: the slides cover it (ctest e2e-jwm) |\n",
         {"JWM: the page names the route `AboveIsEnough`, the row takes `None` (line 6)"}},
        {"a route not in the code's spelling",
         header +
             "| Openbox | link | takes the link along | "
             "tests/e2e test_slide_show (ctest e2e) |\n" +
             jwm,
         {"Openbox: the page names the route link, the row takes `Link` (line 5)"}},
        {"another scene",
         header + "| Openbox | `Link` | takes the link along | tests/e2e (ctest e2e) |\n" + jwm,
         {"Openbox: the page names the scene \"tests/e2e (ctest e2e)\", the row's is "
          "\"tests/e2e test_slide_show (ctest e2e)\" (line 5)"}},
        {"a line for a row that is gone",
         header + openbox + jwm + "| Sawfish | `Link` | none | none |\n",
         {"Sawfish: a line for no row (line 7)"}},
        {"a row with two lines",
         header + openbox + jwm + openbox,
         {"Openbox: a second line, line 7"}},
        {"the row's line only in another table",
         header + openbox + "\n| Desktop | Route |\n|---|---|\n" + jwm,
         {"JWM: no line in the table of rows"}},
        {"no table of rows",
         "| Desktop | What the presenter sees |\n|---|---|\n" + openbox + jwm,
         {"no table of rows (a header \"| Row | Route | ... | Scene |\")"}},
        {"no scene column",
         "| Row | Route | Habits |\n|---|---|---|\n| Openbox | `Link` | none |\n"
         "| JWM | `None` | none |\n",
         {"the table of rows has no column \"Scene\""}},
    };
    for (const Case& c : cases) {
        // The whole list is compared, so a case also fails when an extra problem turns up or the
        // order changes.
        EXPECT_EQ(ProblemsOf(c.page, rows), c.problems) << c.what;
    }
}

// The desktops page names routes as the code spells them; two routes sharing a name would make
// a line naming the wrong one pass.
TEST(AboveDesktopsPage, EachRouteIsNamedAsInTheCode) {
    struct Case {
        Route route;
        const char* name;
    };
    // A route added to the code needs an entry here too, as only the listed ones are checked for a
    // shared name.
    const Case cases[] = {
        {Route::AboveIsEnough, "AboveIsEnough"},
        {Route::Link, "Link"},
        {Route::LinkAsUtility, "LinkAsUtility"},
        {Route::LinkOnceCovered, "LinkOnceCovered"},
        {Route::AboveTakingNoFocus, "AboveTakingNoFocus"},
        {Route::OnScreenDisplay, "OnScreenDisplay"},
        {Route::Unmanaged, "Unmanaged"},
        {Route::None, "None"},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        EXPECT_EQ(RouteName(c.route), c.name);
        // The second member of insert's result is false when the name is already in the set, which
        // is how a shared name shows.
        EXPECT_TRUE(names.insert(std::string(RouteName(c.route))).second) << c.name;
    }
    // Every row's route has a name of its own.
    for (const DesktopRow& row : DesktopRows()) {
        EXPECT_NE(RouteName(row.route), "?") << row.name;
    }
}

} // namespace
