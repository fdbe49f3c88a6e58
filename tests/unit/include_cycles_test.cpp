// The layers read top-down only while no circle of includes runs through the source folders: a header and
// its source count as one unit, and no unit may reach itself again through the quoted includes. Inside the
// window the subfolders of gui/ are floors: taken as units of their own they form no circle either, and none
// includes a floor above its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Folders beside the product's code that are not part of it.
const std::set<std::string> kNotProduct = {"tests", "bench", "fuzz", "scripts", "docs", "packaging"};

struct Include {
    std::string target; // unit included
    std::string line;   // where: "app/shell.cpp:12"
};
// Unit ("app/shell") -> the units it includes, with the first include line of each.
using IncludeGraph = std::map<std::string, std::map<std::string, std::string>>;

std::string Unit(const fs::path& relative) {
    return relative.parent_path().generic_string() + "/" + relative.stem().string();
}

std::string Folder(const std::string& unit) {
    return unit.substr(0, unit.find('/'));
}

bool IsSource(const fs::path& p) {
    return p.extension() == ".h" || p.extension() == ".cpp";
}

// Every .h and .cpp below the product's folders; build trees (a CMakeCache.txt) and hidden folders left out.
std::vector<fs::path> ProductFiles(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name.empty() || name[0] == '.' || kNotProduct.count(name) ||
            fs::exists(top.path() / "CMakeCache.txt"))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(top.path()))
            if (entry.is_regular_file() && IsSource(entry.path()))
                files.push_back(fs::relative(entry.path(), root));
    }
    std::sort(files.begin(), files.end());
    return files;
}

IncludeGraph ReadIncludeGraph(const fs::path& root) {
    const std::vector<fs::path> files = ProductFiles(root);
    std::set<std::string> known;
    for (const fs::path& f : files)
        known.insert(f.generic_string());
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    IncludeGraph graph;
    for (const fs::path& f : files) {
        const std::string unit = Unit(f);
        auto& edges = graph[unit];
        std::ifstream in(root / f);
        std::string text;
        for (int lineNo = 1; std::getline(in, text); ++lineNo) {
            std::smatch m;
            if (!std::regex_search(text, m, kInclude))
                continue;
            // "app/x.h" names a file from the top; "x.h" one beside the including file.
            std::string target = m[1].str();
            if (target.find('/') == std::string::npos)
                target = (f.parent_path() / target).generic_string();
            if (!known.count(target))
                continue; // system, Qt or generated header
            const std::string to = Unit(target);
            if (to != unit)
                edges.emplace(to, f.generic_string() + ":" + std::to_string(lineNo));
        }
    }
    return graph;
}

// The strongly connected components with more than one unit (Tarjan).
std::vector<std::vector<std::string>> Circles(const IncludeGraph& graph) {
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> circles;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        if (const auto it = graph.find(v); it != graph.end())
            for (const auto& [w, where] : it->second) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        if (low[v] != index[v])
            return;
        std::vector<std::string> component;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            component.push_back(w);
        } while (w != v);
        if (component.size() > 1) {
            std::sort(component.begin(), component.end());
            circles.push_back(component);
        }
    };
    for (const auto& [v, edges] : graph)
        if (!index.count(v))
            visit(v);
    return circles;
}

// One circle through `component`, as the include lines that make it: "a -> b (a.cpp:3) -> ... -> a".
std::string DescribeCircle(const IncludeGraph& graph, const std::vector<std::string>& component) {
    const std::set<std::string> members(component.begin(), component.end());
    const std::string start = component.front();
    // Breadth-first from start back to start, inside the component.
    std::map<std::string, std::string> cameFrom;
    std::vector<std::string> queue = {start};
    for (std::size_t i = 0; i < queue.size() && !cameFrom.count(start); ++i)
        for (const auto& [w, where] : graph.at(queue[i]))
            if (members.count(w) && !cameFrom.count(w)) {
                cameFrom[w] = queue[i];
                queue.push_back(w);
            }
    std::vector<std::string> path = {start};
    for (std::string at = cameFrom.at(start); at != start; at = cameFrom.at(at))
        path.push_back(at);
    path.push_back(start);
    std::reverse(path.begin(), path.end());
    std::string text = path.front();
    for (std::size_t i = 1; i < path.size(); ++i)
        text += " -> " + path[i] + " (" + graph.at(path[i - 1]).at(path[i]) + ")";
    return text;
}

// Every circle of `graph`, its members named as `members` ("units", "folders") and one circle through them.
std::string Report(const IncludeGraph& graph, const std::string& members = "units") {
    std::string report;
    for (const auto& component : Circles(graph)) {
        std::set<std::string> folders;
        for (const auto& unit : component)
            folders.insert(Folder(unit));
        report += std::to_string(component.size()) + " " + members + " in a circle" +
                  (folders.size() > 1 ? " across folders" : "") + ":";
        for (const auto& unit : component)
            report += " " + unit;
        report += "\n  e.g. " + DescribeCircle(graph, component) + "\n";
    }
    return report;
}

// The layers from the bottom up: a folder may include its own layer and the ones below. Folders not named
// here (the programs' mains, the simulator) sit on top.
const std::map<std::string, int> kLayers = {{"core", 0}, {"link", 1}, {"model", 2},
                                            {"gui", 3},  {"ui", 3},   {"cli", 3}};
constexpr int kTopLayer = 4;

int LayerOf(const std::string& unit) {
    const auto it = kLayers.find(Folder(unit));
    return it == kLayers.end() ? kTopLayer : it->second;
}

// The floors of the window from the bottom up: a folder may include its own floor and the ones below. The
// toolkit, the window every panel uses, the pages (one way: the display beneath the parameters, those beneath
// the procedures and the recorder, the profiles on top of them), the shell that starts and drives them, and
// the programs' mains. Folders not named here sit beneath every floor: they include no folder of the window.
const std::map<std::string, int> kGuiFloors = {
    {"gui/toolkit", 0},  {"gui/window", 1},   {"gui/display", 2}, {"gui/params", 3}, {"gui/procedures", 4},
    {"gui/recorder", 4}, {"gui/profiles", 5}, {"gui/shell", 6},   {"app", 7}};

int FloorOf(const std::string& unit) {
    const auto it = kGuiFloors.find(unit.substr(0, unit.rfind('/')));
    return it == kGuiFloors.end() ? -1 : it->second;
}

// Every include that reaches a higher level than its own (by layer, or by floor), one line each:
// "link/port.cpp:3 includes app/shell".
std::string UpwardIncludes(const IncludeGraph& graph, int (*levelOf)(const std::string&) = &LayerOf) {
    std::string report;
    for (const auto& [unit, edges] : graph)
        for (const auto& [to, where] : edges)
            if (levelOf(to) > levelOf(unit))
                report += where + " includes " + to + "\n";
    return report;
}

// Layers a folder may not include although they lie below it: the link is the model's own, and the front ends
// reach the line through model::Sensor only.
const std::map<std::string, std::set<std::string>> kHiddenLayers = {
    {"gui", {"link"}}, {"ui", {"link"}}, {"cli", {"link"}}};

// Every include of a hidden layer, one line each: "gui/run.cpp:3 includes link/sensor_link".
std::string HiddenIncludes(const IncludeGraph& graph) {
    std::string report;
    for (const auto& [unit, edges] : graph) {
        const auto hidden = kHiddenLayers.find(Folder(unit));
        if (hidden == kHiddenLayers.end())
            continue;
        for (const auto& [to, where] : edges)
            if (hidden->second.count(Folder(to)))
                report += where + " includes " + to + "\n";
    }
    return report;
}

// The subfolder of `parent` that `unit` lies in ("gui/params" for "gui/params/help_texts" in "gui"); empty
// for a unit elsewhere.
std::string SubfolderOf(const std::string& unit, const std::string& parent) {
    const std::string prefix = parent + "/";
    if (unit.rfind(prefix, 0) != 0)
        return "";
    const std::size_t end = unit.find('/', prefix.size());
    return end == std::string::npos ? "" : unit.substr(0, end);
}

// The subfolders of `parent` as units: one includes another when a unit of it does, with the include line of
// the first such unit (in name order).
IncludeGraph FolderGraph(const IncludeGraph& graph, const std::string& parent) {
    IncludeGraph folders;
    for (const auto& [unit, edges] : graph) {
        const std::string from = SubfolderOf(unit, parent);
        if (from.empty())
            continue;
        auto& out = folders[from];
        for (const auto& [to, where] : edges)
            if (const std::string into = SubfolderOf(to, parent); !into.empty() && into != from)
                out.emplace(into, where);
    }
    return folders;
}

// A small tree written to a temporary folder.
class SourceTree : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps two test runs on one machine out of each other's trees.
        root_ = fs::temp_directory_path() /
                ("korva-include-tree-" + std::to_string(getpid()) + "-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }
    fs::path root_;
};

TEST_F(SourceTree, CircleThroughAHeaderAndItsSourceIsNamedWithItsIncludeLines) {
    // The shell includes the display; the display's source reaches back for a helper in the shell.
    Write("app/shell.h", "#pragma once\n");
    Write("app/shell.cpp", "#include \"shell.h\"\n#include \"display/run.h\"\n");
    Write("display/run.h", "#pragma once\n#include <vector>\n");
    Write("display/run.cpp", "#include \"display/run.h\"\n\n  #  include \"app/shell.h\"\n");
    const std::string report = Report(ReadIncludeGraph(root_));
    EXPECT_EQ(report, "2 units in a circle across folders: app/shell display/run\n"
                      "  e.g. app/shell -> display/run (app/shell.cpp:2) -> app/shell (display/run.cpp:3)\n");
}

TEST_F(SourceTree, IncludesThatPointOneWayMakeNoCircle) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
    };
    const Case cases[] = {
        {"a chain down three folders",
         {{"app/shell.cpp", "#include \"display/run.h\"\n"},
          {"display/run.cpp", "#include \"link/port.h\"\n"},
          {"link/port.cpp", "#include \"link/port.h\"\n"},
          {"link/port.h", ""},
          {"display/run.h", ""}}},
        {"a source including its own header by its short name",
         {{"link/port.cpp", "#include \"port.h\"\n"}, {"link/port.h", "#include <cstdint>\n"}}},
        {"a commented-out include and an unknown header",
         {{"app/a.cpp", "// #include \"display/b.h\"\n#include \"ui_main_panel.h\"\n"},
          {"display/b.cpp", "#include \"app/a.h\"\n"},
          {"app/a.h", ""},
          {"display/b.h", ""}}},
        {"test and benchmark folders are not the product's",
         {{"app/a.cpp", "#include \"tests/t.h\"\n"},
          {"tests/t.h", "#include \"app/a.h\"\n"},
          {"app/a.h", ""}}},
    };
    for (const Case& c : cases) {
        fs::remove_all(root_);
        for (const auto& [file, text] : c.files)
            Write(file, text);
        EXPECT_EQ(Report(ReadIncludeGraph(root_)), "") << c.name;
    }
}

TEST_F(SourceTree, AnIncludeFromALowerLayerUpIsNamedWithItsLine) {
    Write("core/codec.h", "#pragma once\n");
    Write("core/codec.cpp", "#include \"core/codec.h\"\n#include \"link/port.h\"\n");
    Write("link/port.h", "#pragma once\n#include \"core/codec.h\"\n");
    Write("link/port.cpp", "#include \"port.h\"\n#include \"app/shell.h\"\n");
    Write("app/shell.h", "#pragma once\n#include \"link/port.h\"\n");
    EXPECT_EQ(UpwardIncludes(ReadIncludeGraph(root_)),
              "core/codec.cpp:2 includes link/port\nlink/port.cpp:2 includes app/shell\n");
}

TEST_F(SourceTree, AFrontEndIncludingTheLinkIsNamedWithItsLine) {
    Write("link/sensor_link.h", "#pragma once\n");
    Write("model/sensor.h", "#pragma once\n");
    Write("model/sensor.cpp", "#include \"model/sensor.h\"\n#include \"link/sensor_link.h\"\n");
    Write("gui/display/run.cpp", "#include \"model/sensor.h\"\n#include \"link/sensor_link.h\"\n");
    Write("cli/commands.cpp", "#include \"model/sensor.h\"\n");
    EXPECT_EQ(HiddenIncludes(ReadIncludeGraph(root_)), "gui/display/run.cpp:2 includes link/sensor_link\n")
        << "the model may include the link; the window may not";
}

TEST(IncludeLayers, NoFrontEndIncludesTheLink) {
    const IncludeGraph graph = ReadIncludeGraph(KORVA_SOURCE_DIR);
    ASSERT_TRUE(graph.count("model/sensor")) << KORVA_SOURCE_DIR;
    EXPECT_EQ(HiddenIncludes(graph), "") << "Reach the line through model::Sensor (model/sensor.h).";
}

TEST_F(SourceTree, ACircleOfGuiFoldersIsNamedWithOneIncludeLinePerStep) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string report;
    };
    const Case cases[] = {
        // No unit reaches itself: params/page -> display/run -> params/bindings; the folders do.
        {"two folders through different units",
         {{"gui/params/page.cpp", "#include \"gui/params/page.h\"\n#include \"gui/display/run.h\"\n"},
          {"gui/params/page.h", ""},
          {"gui/params/bindings.h", "#pragma once\n"},
          {"gui/display/run.h", "#pragma once\n\n#include \"gui/params/bindings.h\"\n"}},
         "2 folders in a circle: gui/display gui/params\n"
         "  e.g. gui/display -> gui/params (gui/display/run.h:3) -> gui/display (gui/params/page.cpp:2)\n"},
        {"three folders",
         {{"gui/shell/main.cpp", "#include \"gui/params/page.h\"\n"},
          {"gui/params/page.h", "#include \"gui/window/window.h\"\n"},
          {"gui/window/window.h", "#include \"gui/shell/state.h\"\n"},
          {"gui/shell/state.h", ""}},
         "3 folders in a circle: gui/params gui/shell gui/window\n"
         "  e.g. gui/params -> gui/window (gui/params/page.h:1) -> gui/shell (gui/window/window.h:1) -> "
         "gui/params (gui/shell/main.cpp:1)\n"},
        {"a one-way chain down the floors",
         {{"gui/shell/shell.cpp", "#include \"gui/params/page.h\"\n#include \"gui/window/window.h\"\n"},
          {"gui/params/page.h", "#include \"gui/display/run.h\"\n#include \"core/codec.h\"\n"},
          {"gui/display/run.h", "#include \"gui/window/window.h\"\n"},
          {"gui/window/window.h", "#include \"gui/toolkit/toolkit.h\"\n"},
          {"gui/toolkit/toolkit.h", ""},
          {"core/codec.h", ""}},
         ""},
        {"includes back and forth inside one folder",
         {{"gui/window/status.cpp", "#include \"gui/window/window.h\"\n"},
          {"gui/window/window.h", "#include \"gui/window/status.h\"\n"},
          {"gui/window/status.h", ""}},
         ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(root_);
        for (const auto& [file, text] : c.files)
            Write(file, text);
        EXPECT_EQ(Report(FolderGraph(ReadIncludeGraph(root_), "gui"), "folders"), c.report) << c.name;
    }
}

TEST_F(SourceTree, AnIncludeOfAHigherFloorIsNamedWithItsLine) {
    Write("gui/toolkit/lamp.h", "#pragma once\n");
    Write("gui/toolkit/lamp.cpp", "#include \"gui/toolkit/lamp.h\"\n#include \"gui/window/window.h\"\n");
    Write("gui/window/window.h", "#pragma once\n#include \"gui/toolkit/lamp.h\"\n");
    // The display stands beneath the parameters and the shell.
    Write("gui/display/run.h", "#pragma once\n#include \"gui/window/window.h\"\n");
    Write("gui/display/run.cpp", "#include \"gui/display/run.h\"\n#include \"gui/params/page.h\"\n");
    Write("gui/params/page.h", "#pragma once\n#include \"gui/display/run.h\"\n");
    Write("gui/params/page.cpp", "#include \"gui/params/page.h\"\n#include \"gui/shell/shell.h\"\n");
    Write("gui/shell/shell.h", "#pragma once\n");
    Write("gui/shell/shell.cpp", "#include \"gui/shell/shell.h\"\n#include \"gui/params/page.h\"\n");
    // The program's main may start the shell; korva-cli may not.
    Write("app/main.cpp", "#include \"gui/shell/shell.h\"\n");
    Write("cli/batch.cpp", "#include \"core/codec.h\"\n#include \"gui/shell/shell.h\"\n");
    Write("core/codec.h", "");
    EXPECT_EQ(UpwardIncludes(ReadIncludeGraph(root_), &FloorOf),
              "cli/batch.cpp:2 includes gui/shell/shell\n"
              "gui/display/run.cpp:2 includes gui/params/page\n"
              "gui/params/page.cpp:2 includes gui/shell/shell\n"
              "gui/toolkit/lamp.cpp:2 includes gui/window/window\n");
}

TEST(IncludeLayers, NoneRunsUpwardInTheSourceTree) {
    const IncludeGraph graph = ReadIncludeGraph(KORVA_SOURCE_DIR);
    ASSERT_TRUE(graph.count("core/frame_codec")) << KORVA_SOURCE_DIR;
    EXPECT_EQ(UpwardIncludes(graph), "") << "The core knows no Qt and no link; the link knows no window.";
}

TEST(IncludeCircles, NoneInTheSourceTree) {
    const IncludeGraph graph = ReadIncludeGraph(KORVA_SOURCE_DIR);
    // The tree was found and read: the shell's start-up includes the toolkit adapter.
    ASSERT_TRUE(graph.count("gui/shell/shell")) << KORVA_SOURCE_DIR;
    ASSERT_TRUE(graph.at("gui/shell/shell").count("gui/toolkit/toolkit"));
    EXPECT_EQ(Report(graph), "") << "Move what the lower unit needs below it, or into a file of its own.";
}

TEST(IncludeCircles, NoneBetweenTheGuiFoldersInTheSourceTree) {
    const IncludeGraph folders = FolderGraph(ReadIncludeGraph(KORVA_SOURCE_DIR), "gui");
    // The folders were found and read: the shell stands on the toolkit.
    ASSERT_TRUE(folders.count("gui/shell")) << KORVA_SOURCE_DIR;
    ASSERT_TRUE(folders.at("gui/shell").count("gui/toolkit"));
    EXPECT_EQ(Report(folders, "folders"), "")
        << "Move what the lower folder needs down to its floor, or have the higher one hand it a callback.";
}

TEST(IncludeFloors, NoneRunsUpwardInTheSourceTree) {
    const IncludeGraph graph = ReadIncludeGraph(KORVA_SOURCE_DIR);
    ASSERT_TRUE(graph.count("gui/window/window")) << KORVA_SOURCE_DIR;
    // A folder of the window includes its own floor and those beneath it; only app/ includes the shell.
    EXPECT_EQ(UpwardIncludes(graph, &FloorOf), "")
        << "Move what the lower floor needs down to it (kGuiFloors).";
}

} // namespace
