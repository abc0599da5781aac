// Speed of the card rules: classifying random sets, and hint searches for a dealt hand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "cardgame/rules/Mod_GameSDK.h"
#include "cardgame/rules/Mod_Prompt.h"

namespace {

// Feeds prebuilt card sets to the type classifier and the prompt search. One deck builder and one
// seeded generator supply both benchmarks, so sets are ready before timing starts and repeat from
// run to run. Each timed pass copies the next set into a reused work list and passes its size
// along, because the list may still hold cards from earlier sets beyond that size.
std::vector<CardInfo> Deck() {
    std::vector<CardInfo> deck;
    for (int v = 3; v <= 15; ++v)
        for (int color : {1, 2, 4, 8}) deck.push_back(CardInfo{color, static_cast<uint8_t>(v)});
    deck.push_back(CardInfo{16, 17});
    deck.push_back(CardInfo{16, 18});
    return deck;
}

// Random sets of 1 to 20 cards from a shuffled deck, fixed seed.
std::vector<std::vector<CardInfo>> RandomSets(int count, int minCards, int maxCards) {
    std::mt19937 rng(12345);
    auto deck = Deck();
    std::vector<std::vector<CardInfo>> sets;
    for (int i = 0; i < count; ++i) {
        std::shuffle(deck.begin(), deck.end(), rng);
        // The span counts both ends: 1 to 20 gives rng % 20 + 1, and 17 to 17 gives rng % 1 + 17,
        // so exactly 17. maxCards must not be below minCards or above the deck's 54 cards.
        int n = minCards + static_cast<int>(rng() % static_cast<unsigned>(maxCards - minCards + 1));
        sets.emplace_back(deck.begin(), deck.begin() + n);
    }
    return sets;
}

void BM_ClassifyRandomSets(benchmark::State& state) {
    const auto sets = RandomSets(4096, 1, 20);
    CardList work{};
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index because 4096 is a power of two; it must stay one less than the
        // count given to RandomSets.
        const auto& set = sets[i++ & 4095];
        std::copy(set.begin(), set.end(), work.begin());
        benchmark::DoNotOptimize(Mod_GameSDK::GetCardType(work, static_cast<int>(set.size())));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassifyRandomSets);

// One last play of each kind, with low keys so that many groups beat it.
struct LastPlay {
    const char* name;
    CardType type;
};
// The first number is the play's card count: plane+pairs is two triples plus two pairs, 2 * 3 + 2
// * 2 = 10.
const LastPlay kLastPlays[] = {
    {"none", {0, 0, 0, 0, 0}},
    {"single", {1, 1, TypeSingle, 0, 3}},
    {"pair", {2, 1, TypePair, 0, 3}},
    {"triple", {3, 1, TypeTriple, 0, 3}},
    {"triple+single", {4, 1, TypeTriple, AttachOneSingle, 3}},
    {"triple+pair", {5, 1, TypeTriple, AttachOnePair, 3}},
    {"straight", {5, 5, TypeStraight, 0, 3}},
    {"pair straight", {6, 3, TypePairStraight, 0, 3}},
    {"plane", {6, 2, TypePlane, 0, 3}},
    {"plane+singles", {8, 2, TypePlane, AttachOneSingle, 3}},
    {"plane+pairs", {10, 2, TypePlane, AttachOnePair, 3}},
    {"four+single", {5, 1, TypeFourWith, AttachOneSingle, 3}},
    {"four+two singles", {6, 1, TypeFourWith, AttachTwoSingles, 3}},
    {"four+pair", {6, 1, TypeFourWith, AttachOnePair, 3}},
    {"four+two pairs", {8, 1, TypeFourWith, AttachTwoPairs, 3}},
    {"bomb", {4, 1, TypeBomb, 0, 3}},
    {"rocket", {2, 1, TypeRocket, 0, 17}},
};

void BM_HintSearch17Cards(benchmark::State& state) {
    const LastPlay& last = kLastPlays[state.range(0)];
    state.SetLabel(last.name);
    const auto hands = RandomSets(1024, 17, 17);
    CardList work{};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& hand = hands[i++ & 1023];
        std::copy(hand.begin(), hand.end(), work.begin());
        Mod_Prompt::FindPrompts(last.type, work, 17);
        benchmark::DoNotOptimize(Mod_Prompt::PromptNum());
    }
    state.SetItemsProcessed(state.iterations());
}
// DenseRange includes its upper end, hence size - 1: 17 rows give arguments 0 to 16.
BENCHMARK(BM_HintSearch17Cards)->DenseRange(0, std::size(kLastPlays) - 1);

}  // namespace
