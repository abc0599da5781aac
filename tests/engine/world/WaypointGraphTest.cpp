// Waypoint graphs: read from the map file at a map change (damaged graphs refused), and the
// long routes FindPath builds through them.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/world/PathGrid.h"
#include "tests/engine/world/WorldFixture.h"

namespace quillon::test {
namespace {

using Points = std::vector<BlockPoint>;

constexpr int16_t kWidth = 200;
constexpr int16_t kHeight = 40;
// Rounded up, so the partly filled regions at the right and bottom edges have an entry too: 200 /
// 16 = 12.5 gives 13 columns and 40 / 16 = 2.5 gives 3 rows.
constexpr int16_t kColumns = 13;  // 16-block regions over 200 x 40 blocks
constexpr int16_t kRows = 3;
// A corridor of nodes along row 20, each linked to the next, plus two nodes on column 20 (rows
// 8 and 34) linked to each other.
const int32_t kCorridorX[] = {8, 36, 64, 92, 120, 148, 170, 186};

// Regions are stored column by column, so the column is multiplied by the row count. Block (186,
// 20) lies in column 11, row 1 and gets index 11 * 3 + 1 = 34. Nothing is checked, so the block
// must lie on the map.
size_t Region(int32_t x, int32_t y) { return static_cast<size_t>((x / 16) * kRows + y / 16); }

// A sound graph of 10 nodes and 8 links that the tests load as it is or spoil in one place. Column
// 20 crosses the corridor at (20, 20), but no node stands there, so the graph has two parts
// without a connection.
WaypointGraphSpec CorridorGraph() {
    WaypointGraphSpec g;
    g.regions.resize(static_cast<size_t>(kColumns * kRows));
    const int16_t corridor = 8;
    for (int16_t i = 0; i < corridor; ++i) {
        // The neighbour and link lists start empty and are filled below, when the links are made.
        g.nodes.push_back({kCorridorX[i], 20, {}, {}});
        g.regions[Region(kCorridorX[i], 20)].push_back(i);
    }
    // Link i joins nodes i and i + 1, so 8 nodes give 7 links. Each node's two lists run in
    // parallel: entry k of links is the way to entry k of neighbours. Node 3 ends with neighbours
    // {2, 4} and links {2, 3}, the lower neighbour first because the round before this one added
    // it.
    for (int16_t i = 0; i + 1 < corridor; ++i) {
        WaypointLinkSpec link;
        // Both end nodes belong to the link: link 1 from x 36 to 64 has 64 - 36 + 1 = 29 points.
        for (int32_t x = kCorridorX[i]; x <= kCorridorX[i + 1]; ++x) link.points.push_back({x, 20});
        // Every other link runs the other way in the file.
        if (i % 2) std::reverse(link.points.begin(), link.points.end());
        g.links.push_back(link);
        g.nodes[static_cast<size_t>(i)].neighbours.push_back(static_cast<int16_t>(i + 1));
        g.nodes[static_cast<size_t>(i)].links.push_back(i);
        g.nodes[static_cast<size_t>(i + 1)].neighbours.push_back(i);
        g.nodes[static_cast<size_t>(i + 1)].links.push_back(i);
    }
    // Nodes 8 and 9 with link 7.
    g.nodes.push_back({20, 8, {9}, {7}});
    g.nodes.push_back({20, 34, {8}, {7}});
    g.regions[Region(20, 8)].push_back(8);
    g.regions[Region(20, 34)].push_back(9);
    // Added after the corridor links, which take indexes 0 to 6, so that this one gets the index 7
    // that nodes 8 and 9 already name. It runs from node 8 down to node 9, 27 points.
    WaypointLinkSpec down;
    for (int32_t y = 8; y <= 34; ++y) down.points.push_back({20, y});
    g.links.push_back(down);
    return g;
}

// A map of 200 x 40 blocks whose section 4 holds up to three graphs. An empty slot stands for a
// graph that is absent, and an entry in offsets replaces the position written for that slot.
MapContent CorridorMap(const std::array<std::optional<WaypointGraphSpec>, 3>& graphs,
                       const std::array<int32_t, 3>& offsets = {kNoCountOverride, kNoCountOverride, kNoCountOverride}) {
    MapContent s;
    s.width = kWidth;
    s.height = kHeight;
    // The section is built for its position in the file, which is taken from the content as it
    // stands. Whoever changes the content afterwards has to build the section again, as the route
    // test does for its flags.
    s.sectionData[4] = WaypointSection(SectionFileOffset(s, 4), kColumns, kRows, graphs, offsets);
    return s;
}

// The blocks of row y from x0 to x1, both ends included, in walking order. Row(20, 190, 5) counts
// down, and equal ends give a single block.
Points Row(int32_t y, int32_t x0, int32_t x1) {
    Points p;
    for (int32_t x = x0; x0 <= x1 ? x <= x1 : x >= x1; x += x0 <= x1 ? 1 : -1) p.push_back({x, y});
    return p;
}

using WaypointGraphTest = WorldFixture;

TEST_F(WaypointGraphTest, MapChangeReadsTheGraphs) {
    // The middle slot is left empty to show that an absent graph does not keep the third from
    // loading.
    ASSERT_TRUE(maps->ChangeMap(WriteMap("corridor.map", CorridorMap({CorridorGraph(), std::nullopt, CorridorGraph()})), 5, 5));
    const PathFinder& f = maps->GetPathFinder();
    EXPECT_EQ(f.GetRegionColumns(), kColumns);
    EXPECT_EQ(f.GetRegionRows(), kRows);
    EXPECT_EQ(f.GetRegionSize(), 16);
    EXPECT_TRUE(f.IsGraphLoaded(0));
    EXPECT_FALSE(f.IsGraphLoaded(1));
    EXPECT_TRUE(f.IsGraphLoaded(2));
    EXPECT_EQ(f.GetWalkMask(), 0x11);
    const WaypointGraph& g = f.GetGraph(0);
    ASSERT_EQ(g.nodeCount, 10);
    ASSERT_EQ(g.linkCount, 8);
    ASSERT_EQ(g.regions.size(), static_cast<size_t>(kColumns * kRows));
    // The corridor's last node, index 7, is the one node in region 34.
    EXPECT_EQ(g.regions[Region(186, 20)].count, 1);
    EXPECT_EQ(g.regions[Region(186, 20)].nodes, std::vector<int16_t>{7});
    EXPECT_EQ(g.nodes[3].x, 92);
    // Both lists keep the order of the file, so their entries still match each other.
    EXPECT_EQ(g.nodes[3].neighbours, (std::vector<int16_t>{2, 4}));
    EXPECT_EQ(g.nodes[3].links, (std::vector<int16_t>{2, 3}));
    ASSERT_EQ(g.links[1].pointCount, 29);
    EXPECT_EQ(g.links[1].points.front(), (BlockPoint{64, 20}));  // stored the other way
    EXPECT_EQ(g.links[7].points.back(), (BlockPoint{20, 34}));
}

// Each case writes its own map, looks for one route and compares the result code and every block
// of the path, start and target included.
TEST_F(WaypointGraphTest, LongRoutesThroughTheGraph) {
    struct Case {
        const char* what;
        BlockPoint start, target;
        // Changes the content and the graph before the file is written.
        std::function<void(MapContent&, WaypointGraphSpec&)> edit;
        // Acts on the loaded map. The walk layer has to be set here, since a map change puts the
        // walk mask back to its initial value.
        std::function<void(MapManager&)> prepare;
        int32_t want;
        Points wantPath;
    };
    const Case cases[] = {
        {"along the corridor", {5, 20}, {190, 20}, nullptr, nullptr, PathFinder::kGraphPath, Row(20, 5, 190)},
        {"the other way", {190, 20}, {5, 20}, nullptr, nullptr, PathFinder::kGraphPath, Row(20, 190, 5)},
        {"beyond the local window", {5, 20}, {66, 20}, nullptr, nullptr, PathFinder::kGraphPath, Row(20, 5, 66)},
        {"blocked target replaced", {5, 20}, {190, 20},
         [](MapContent& m, WaypointGraphSpec&) {
             // One flag byte per block, row after row, so the whole grid is filled before block
             // (190, 20) is set at index 20 * 200 + 190 = 4190. The route then ends one block
             // earlier, at x 189.
             m.flags.assign(static_cast<size_t>(kWidth) * kHeight, 0);
             m.flags[20 * kWidth + 190] = 0x01;
         },
         nullptr, PathFinder::kReplacedTarget, Row(20, 5, 189)},
        {"neighbouring nodes: a plain search", {20, 5}, {20, 37}, nullptr, nullptr, PathFinder::kReplacedTarget,
         [] {
             // The route runs past both nodes, from y 5 above node 8 to y 37 below node 9. The
             // expected code is kReplacedTarget although the path does end in the requested block.
             Points p;
             for (int32_t y = 5; y <= 37; ++y) p.push_back({20, y});
             return p;
         }()},
        // Only the walk flags decide whether a far target is replaced; its node is searched
        // ignoring dynamic blocks.
        {"dynamically blocked target kept", {5, 20}, {190, 20}, nullptr,
         [](MapManager& m) { m.GetBlockGrid().SetDynamicFlag(190, 20, 0x10); }, PathFinder::kGraphPath,
         Row(20, 5, 190)},
        {"no graph for walk layer 2", {5, 20}, {190, 20}, nullptr, [](MapManager& m) { m.SetWalkLayer(2); },
         PathFinder::kNoPath, {}},
        {"a region count of 128 or more holds no node", {5, 20}, {190, 20},
         [](MapContent&, WaypointGraphSpec& g) { g.regions[Region(5, 20)].assign(130, 0); }, nullptr,
         PathFinder::kNoPath, {}},
        {"no node in the target's region", {5, 20}, {190, 20},
         [](MapContent&, WaypointGraphSpec& g) { g.regions[Region(190, 20)].clear(); }, nullptr, PathFinder::kNoPath,
         {}},
        {"broken corridor", {5, 20}, {190, 20},
         [](MapContent&, WaypointGraphSpec& g) {
             // Cuts the corridor between x 92 and x 120 in both directions. Neighbours and links
             // are shortened together to stay parallel; link 3 remains in the file, but no node
             // names it any more.
             g.nodes[3].neighbours = {2};
             g.nodes[3].links = {2};
             g.nodes[4].neighbours = {5};
             g.nodes[4].links = {4};
         },
         nullptr, PathFinder::kNoPath, {}},
    };
    // Gives each case a file name of its own: a change to the name already open answers false and
    // reads nothing.
    int index = 0;
    for (const Case& c : cases) {
        MapContent content;
        WaypointGraphSpec graph = CorridorGraph();
        if (c.edit) c.edit(content, graph);
        MapContent map = CorridorMap({graph, std::nullopt, std::nullopt});
        // Only the flags are taken over from the edited content; any other field an edit might set
        // there is dropped.
        map.flags = content.flags;
        // The section was built before the flags were there, so it is built again with the offset
        // of the map as it is now.
        if (!map.flags.empty()) map.sectionData[4] = WaypointSection(SectionFileOffset(map, 4), kColumns, kRows, {graph, std::nullopt, std::nullopt});
        ASSERT_TRUE(maps->ChangeMap(WriteMap("route" + std::to_string(index++) + ".map", map), 0, 0)) << c.what;
        if (c.prepare) c.prepare(*maps);
        // Starts with a stray point, which shows that FindPath replaces old content, also when it
        // finds no path.
        Points path{{1, 1}};
        EXPECT_EQ(maps->FindPath(c.start, c.target, path, false), c.want) << c.what;
        EXPECT_EQ(path, c.wantPath) << c.what << ": " << Describe(path);
    }
}

TEST_F(WaypointGraphTest, WithoutAWaypointSectionLongRoutesFail) {
    MapContent s;
    s.width = kWidth;
    s.height = kHeight;
    ASSERT_TRUE(maps->ChangeMap(WriteMap("plain.map", s), 0, 0));
    Points path;
    EXPECT_EQ(maps->FindPath({5, 20}, {190, 20}, path, false), PathFinder::kNoPath);
    // 25 blocks are found by the local search alone, while the 185 blocks above need a graph.
    EXPECT_EQ(maps->FindPath({5, 20}, {30, 20}, path, false), PathFinder::kLocalPath);
    EXPECT_FALSE(maps->GetPathFinder().IsGraphLoaded(0));
}

// The damaged graph lies between two sound ones, so each case also shows that the damage stays
// within its own slot.
TEST_F(WaypointGraphTest, DamagedGraphsAreNotLoaded) {
    struct Case {
        const char* what;
        std::function<void(WaypointGraphSpec&)> damage;
        std::array<int32_t, 3> offsets = {kNoCountOverride, kNoCountOverride, kNoCountOverride};
    };
    // Some values lie just past the limit: neighbour 10 with nodes 0 to 9, link 8 with links 0 to
    // 7, and a node count of 9 while a region still names node 9.
    const Case cases[] = {
        {"negative node count", [](WaypointGraphSpec& g) { g.nodeCountOverride = -1; }},
        {"node count beyond the file", [](WaypointGraphSpec& g) { g.nodeCountOverride = 30000; }},
        {"negative link count", [](WaypointGraphSpec& g) { g.linkCountOverride = -2; }},
        {"fewer nodes than the regions name", [](WaypointGraphSpec& g) { g.nodeCountOverride = 9; }},
        {"region names a negative node", [](WaypointGraphSpec& g) { g.regions[4].push_back(-1); }},
        {"neighbour beyond the nodes", [](WaypointGraphSpec& g) { g.nodes[2].neighbours[0] = 10; }},
        {"link index beyond the links", [](WaypointGraphSpec& g) { g.nodes[2].links[1] = 8; }},
        {"negative neighbour count", [](WaypointGraphSpec& g) { g.nodes[5].countOverride = -1; }},
        {"link without points", [](WaypointGraphSpec& g) { g.links[3].points.clear(); }},
        {"negative point count", [](WaypointGraphSpec& g) { g.links[6].countOverride = -3; }},
        {"point count beyond the file", [](WaypointGraphSpec& g) { g.links[7].countOverride = 20000; }},
        {"offset beyond the file", nullptr, {kNoCountOverride, 1000000, kNoCountOverride}},
        {"negative offset", nullptr, {kNoCountOverride, -5, kNoCountOverride}},
    };
    int index = 0;
    for (const Case& c : cases) {
        WaypointGraphSpec damaged = CorridorGraph();
        // The two offset cases leave the graph itself as it is.
        if (c.damage) c.damage(damaged);
        const MapContent map = CorridorMap({CorridorGraph(), damaged, CorridorGraph()}, c.offsets);
        ASSERT_TRUE(maps->ChangeMap(WriteMap("damaged" + std::to_string(index++) + ".map", map), 0, 0)) << c.what;
        const PathFinder& f = maps->GetPathFinder();
        EXPECT_TRUE(f.IsGraphLoaded(0)) << c.what;
        EXPECT_FALSE(f.IsGraphLoaded(1)) << c.what;
        EXPECT_TRUE(f.IsGraphLoaded(2)) << c.what;
        // A refused graph leaves no partly read nodes behind.
        EXPECT_TRUE(f.GetGraph(1).nodes.empty()) << c.what;
    }

    // A file cut inside the last graph keeps the two before it.
    MapContent cut = CorridorMap({CorridorGraph(), CorridorGraph(), CorridorGraph()});
    const size_t whole = static_cast<size_t>(SectionFileOffset(cut, 5));
    // 40 bytes before the place where section 5 starts, which falls within the data of the third
    // graph.
    cut.truncateTo = whole - 40;
    ASSERT_TRUE(maps->ChangeMap(WriteMap("cut.map", cut), 0, 0));
    EXPECT_TRUE(maps->GetPathFinder().IsGraphLoaded(0));
    EXPECT_TRUE(maps->GetPathFinder().IsGraphLoaded(1));
    EXPECT_FALSE(maps->GetPathFinder().IsGraphLoaded(2));

    // A damaged section header loads no graph.
    MapContent header = CorridorMap({CorridorGraph(), CorridorGraph(), CorridorGraph()});
    header.sectionData[4][24] = 0xFF;  // region columns -1
    header.sectionData[4][25] = 0xFF;
    ASSERT_TRUE(maps->ChangeMap(WriteMap("header.map", header), 0, 0));
    // The three graphs share this header, so all of them are lost with it.
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(maps->GetPathFinder().IsGraphLoaded(i)) << i;
    Points path;
    EXPECT_EQ(maps->FindPath({5, 20}, {190, 20}, path, false), PathFinder::kNoPath);
}

TEST_F(WaypointGraphTest, MapChangeResetsThePathFindingState) {
    const std::string corridor = WriteMap("a.map", CorridorMap({CorridorGraph(), std::nullopt, std::nullopt}));
    ASSERT_TRUE(maps->ChangeMap(corridor, 0, 0));
    Points path;
    ASSERT_EQ(maps->FindPathRemembered({5, 20}, {190, 20}, path, false), PathFinder::kGraphPath);
    EXPECT_TRUE(maps->GetPathFinder().IsRememberedPathValid());
    // The remembered path is one point shorter than the returned one: 185 points against 186.
    EXPECT_EQ(maps->GetPathFinder().GetRememberedPath().size(), path.size() - 1);
    // Moves the mask away from its initial value, so that the checks below can tell a kept mask
    // from a reset one.
    maps->SetWalkLayer(4);

    // The same name only moves the view: nothing is read again.
    EXPECT_FALSE(maps->ChangeMap(corridor, 1, 1));
    EXPECT_TRUE(maps->GetPathFinder().IsRememberedPathValid());
    EXPECT_EQ(maps->GetPathFinder().GetWalkMask(), 0x04);

    // A failed load frees the graphs and leaves the remembered path alone.
    EXPECT_FALSE(maps->ChangeMap((dir / "missing.map").string(), 0, 0));
    EXPECT_FALSE(maps->GetPathFinder().IsGraphLoaded(0));
    EXPECT_TRUE(maps->GetPathFinder().IsRememberedPathValid());

    MapContent plain;
    plain.width = kWidth;
    plain.height = kHeight;
    ASSERT_TRUE(maps->ChangeMap(WriteMap("b.map", plain), 0, 0));
    // Only a successful change to another map resets the state: the remembered path, the walk
    // mask, the active graph and the region size.
    EXPECT_FALSE(maps->GetPathFinder().IsRememberedPathValid());
    EXPECT_TRUE(maps->GetPathFinder().GetRememberedPath().empty());
    EXPECT_EQ(maps->GetPathFinder().GetWalkMask(), 0x11);
    EXPECT_EQ(maps->GetPathFinder().GetActiveGraph(), 0);
    EXPECT_EQ(maps->GetPathFinder().GetRegionSize(), 16);
    EXPECT_FALSE(maps->GetPathFinder().IsGraphLoaded(0));
}

}  // namespace
}  // namespace quillon::test
