// Writes the seed records of the .pte record fuzz target: the sample effects and a template
// with every emitter, affector and curve kind.
#include <cstdio>
#include <string>

#include "tools/ptewriter/PteWriter.h"

using namespace qx::ptewriter;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string dir = argv[1];
    int n = 0;
    for (Template t : SampleEffects()) {
        for (auto& r : t.resources) r.type = 2;
        SaveFile(dir + "/sample" + std::to_string(n++), WriteRecord(t));
    }
    Template all;
    all.id = 1;
    all.curves = {ConstantCurve(1, 2), RandomCurve(2, 0, 1), TableCurve(3, 3, {{0.2f, 1}, {0.8f, 5}}),
                  TableCurve(4, 4, {{0, 0}, {1, 1}}), GradientCurve(5, {{0, 0xFF000000}, {1, 0xFFFFFFFF}}),
                  RandomTableCurve(6, 6, {{0.5f, 1}}, {{0.5f, 2}}), RandomTableCurve(7, 7, {{0, 1}, {1, 2}}, {{0, 0}, {1, 3}}),
                  SegmentedCurve(8, 8, {{1, 0, 0.5f, {{0, 0}, {1, 1}}, {}}, {2, 0.5f, 1, {{0, 1}, {1, 0}}, {}}}),
                  SegmentedCurve(9, 9, {{1, 0, 1, {{0, 0}, {1, 1}}, {{0, 1}, {1, 0}}}}),
                  PathCurve(10, 10, {{0, 0, 0, 0}, {1, 1, 1, 1}}), PathCurve(11, 11, {{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 1, 1}})};
    Group g;
    g.head.frameMode = 3;
    g.head.columns = 2;
    g.head.rows = 2;
    EmitterHeader h;
    h.rate = 100;
    h.lifeMin = 200;
    h.lifeMax = 400;
    Out tail;
    tail.b.assign(64, 0);
    Out trail;  // one chain of 10 elements, length 10, width 1
    trail.U32(1);
    trail.U32(10);
    trail.F32(10);
    trail.F32(1);
    trail.Zeros(48);
    // Every kind but the death burst, which the child group holds (a group with a death-burst
    // pool runs its emitters only when a parent particle dies).
    for (uint16_t type = 2; type <= 14; ++type)
        if (type != 7) g.subs.push_back(Emitter(type, h, type == 13 ? trail.b : tail.b, static_cast<int16_t>(type)));
    for (uint16_t type = 1; type <= 15; ++type) {
        Out a;
        a.b.assign(40, 0);
        a.PutU32(0, type);  // curve ids where the kind takes one
        g.subs.push_back(Affector(type, a.b, static_cast<int16_t>(type)));
    }
    Group child;
    child.head.parent = 1;
    Out burst;
    burst.U32(3);
    burst.U32(200);
    burst.V3(1, 1, 1);
    child.subs.push_back(Emitter(7, h, burst.b));
    all.groups = {g, child};
    all.extension = true;
    all.version = 3;
    all.chunks = {ChunkSpec{}.Write(), ChunkSpec{}.Write()};
    SaveFile(dir + "/every_kind", WriteRecord(all));
    return 0;
}
