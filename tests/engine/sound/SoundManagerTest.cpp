// The manager's interface, music and condition groups as the sound exports use them.
#include <cmath>
#include <cstdlib>

#include "tests/engine/sound/SoundManagerFixture.h"

namespace {

using namespace quillon;
using qxtest::SoundManagerTest;

// A handle holds its group in the top four bits, 1 for UI and 4 for music, and a number in the
// lower 28. UI and music draw on one counter, so the music started after two UI sounds gets 3.
TEST_F(SoundManagerTest, HandlesCountAcrossUIAndMusicAndWrap) {
    const std::string click = Tone("click.ogg"), music = Tone("bgm.ogg", 2000);
    EXPECT_EQ(manager_->PlayUISound(click.c_str()), 0x10000001u);
    EXPECT_EQ(manager_->PlayUISound(click.c_str()), 0x10000002u);  // cuts the first off
    EXPECT_EQ(Playing(), 1);
    EXPECT_EQ(manager_->PlayBGMSound(music.c_str()), 0x40000003u);
    EXPECT_EQ(Playing(), 2);
    // Refused plays answer 0 and take no number.
    EXPECT_EQ(manager_->PlayUISound(nullptr), 0u);
    EXPECT_EQ(manager_->PlayUISound((files_.Folder() + "missing.ogg").c_str()), 0u);
    EXPECT_EQ(manager_->PlayBGMSound((files_.Folder() + "missing.ogg").c_str()), 0u);
    EXPECT_EQ(manager_->HandleCounter(), 3u);
    // The next play adds one and gets 0x0FFFFFFF, the largest 28-bit number. The one after wraps
    // to 0, and its handle 0x10000000 is still distinct from the refusal answer 0 because of the
    // group bits.
    manager_->SetHandleCounter(0x0FFFFFFE);
    EXPECT_EQ(manager_->PlayUISound(click.c_str()), 0x1FFFFFFFu);
    EXPECT_EQ(manager_->PlayUISound(click.c_str()), 0x10000000u);
    EXPECT_EQ(manager_->PlayBGMSound(music.c_str()), 0x40000001u);
    // Closing by handle: UI and music stop at once; other nibbles do nothing but answer 1.
    EXPECT_EQ(manager_->CloseUserSound(0x80000001u), 1);
    // The unknown nibble 8 stopped nothing, although its number 1 is the one the music holds.
    EXPECT_EQ(Playing(), 2);
    EXPECT_EQ(manager_->CloseUserSound(0x10000000u), 1);
    EXPECT_EQ(manager_->CloseUserSound(0x40000001u), 1);
    EXPECT_EQ(Playing(), 0);
}

// Group codes are 4 for UI, 1 for music, 2 for condition and 3 for game, with -1 for all four. A
// handle passed to SetSoundVolume only selects the group by its top bits: no sound has been played
// when the steps use one.
TEST_F(SoundManagerTest, VolumeAndMuteByGroupCode) {
    struct Step {
        const char* what;
        std::function<void(SoundManager&)> act;
        float ui, bgm, condition, game;  // stored volumes
        bool muteUI, muteBGM, muteCondition, muteGame;
    } steps[] = {
        {"all to 0.5", [](SoundManager& m) { m.SetVolume(-1, 0.5f); }, 0.5f, 0.5f, 0.5f, 0.5f, false, false, false, false},
        {"music 0.3", [](SoundManager& m) { m.SetVolume(1, 0.3f); }, 0.5f, 0.3f, 0.5f, 0.5f, false, false, false, false},
        {"UI by handle", [](SoundManager& m) { m.SetSoundVolume(0x10000005u, 0.8f); }, 0.8f, 0.3f, 0.5f, 0.5f, false, false, false, false},
        {"condition by handle", [](SoundManager& m) { m.SetSoundVolume(0x20000001u, 0.2f); }, 0.8f, 0.3f, 0.2f, 0.5f, false, false, false, false},
        {"unknown group", [](SoundManager& m) { m.SetVolume(9, 0.1f); m.SetSoundVolume(0x30000000u, 0.1f); }, 0.8f, 0.3f, 0.2f, 0.5f, false, false, false, false},
        {"all off", [](SoundManager& m) { m.SetSoundEnable(false, -1); }, 0.8f, 0.3f, 0.2f, 0.5f, true, true, true, true},
        {"game on", [](SoundManager& m) { m.SetSoundEnable(true, 3); }, 0.8f, 0.3f, 0.2f, 0.5f, true, true, true, false},
        {"muted game stores", [](SoundManager& m) { m.SetSoundEnable(false, 3); m.SetVolume(3, 0.9f); }, 0.8f, 0.3f, 0.2f, 0.9f, true, true, true, true},
        {"all on", [](SoundManager& m) { m.SetSoundEnable(true, -1); }, 0.8f, 0.3f, 0.2f, 0.9f, false, false, false, false},
    };
    // The steps run on one manager and each row lists the whole state after it, so a row depends
    // on those before it. Moving or inserting one changes the expected values of all later rows;
    // the 0.9 stored while the game group is muted, for instance, must still be there when
    // everything is switched on.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*manager_);
        const float stored[] = {s.ui, s.bgm, s.condition, s.game};
        const bool muted[] = {s.muteUI, s.muteBGM, s.muteCondition, s.muteGame};
        SoundGroup* groups[] = {manager_->UI(), manager_->BGM(), manager_->Condition(), manager_->Game()};
        // The codes, groups, volumes and mutes share one order: UI, music, condition, game.
        const int32_t codes[] = {4, 1, 2, 3};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(manager_->GetVolume(codes[i]), stored[i]) << codes[i];
            EXPECT_EQ(GroupMuted(groups[i]), muted[i]) << codes[i];
            // Unmuted groups carry their stored volume on the channel group.
            if (!muted[i]) {
                EXPECT_FLOAT_EQ(GroupVolume(groups[i]), stored[i]) << codes[i];
            }
        }
        // -1 addresses all groups when setting, but has no single volume to read and answers 0, as
        // does the unknown code 0.
        EXPECT_EQ(manager_->GetVolume(-1), 0.0f);
        EXPECT_EQ(manager_->GetVolume(0), 0.0f);
    }
    // A new UI sound starts at its group's volume.
    ASSERT_NE(manager_->PlayUISound(Tone("c.ogg").c_str()), 0u);
    float v = 0;
    manager_->UI()->Channel().channel.getVolume(&v);
    // 0.8 was stored by the step that set the UI volume by handle, and it survived the mute and
    // unmute after it.
    EXPECT_FLOAT_EQ(v, 0.8f);
}

TEST_F(SoundManagerTest, ConditionSoundsHoldTheMusicMuted) {
    const std::string music = Tone("bgm.ogg", 5000), alarm = Tone("alarm.ogg", 200);
    manager_->PlayBGMSound(music.c_str());
    manager_->SetVolume(1, 0.3f);
    // Condition sounds number themselves apart from UI and music: the music has already taken
    // number 1, and the first condition sound still gets 1.
    const uint32_t a = manager_->PlayConditionSound(alarm.c_str(), false, nullptr);
    const uint32_t b = manager_->PlayConditionSound(alarm.c_str(), true, nullptr);
    EXPECT_EQ(a, 0x20000001u);
    EXPECT_EQ(b, 0x20000002u);
    EXPECT_EQ(manager_->PlayConditionSound((files_.Folder() + "none.ogg").c_str(), false, nullptr), 0u);
    EXPECT_TRUE(GroupMuted(manager_->BGM()));
    // Ended by itself, the first stays registered and the music stays muted.
    Frame(500);
    // 500 ms is past the 200 ms alarm, so the unlooped sound has ended while the looped one plays
    // on. Find takes the bare number, without the group bits.
    EXPECT_FALSE(manager_->Condition()->Find(1)->IsPlaying());
    EXPECT_TRUE(manager_->Condition()->Find(2)->IsPlaying());
    // What counts for the mute is registration, not playing. Closing the first leaves the second
    // registered, so the music must stay muted until that one is closed too.
    manager_->CloseUserSound(a);
    EXPECT_TRUE(GroupMuted(manager_->BGM()));
    // A volume set while the music is held muted is stored and must be on the channel group once
    // the mute lifts.
    manager_->SetVolume(1, 0.4f);
    manager_->CloseUserSound(b);
    EXPECT_FALSE(GroupMuted(manager_->BGM()));
    EXPECT_FLOAT_EQ(GroupVolume(manager_->BGM()), 0.4f);
    EXPECT_EQ(manager_->Condition()->Count(), 0u);
}

// The user's sound-off switch for the music outlives condition sounds and their stops.
TEST_F(SoundManagerTest, ConditionSoundsNeverUndoTheUsersMute) {
    const std::string alarm = Tone("alarm.ogg", 200);
    // The user's switch and the hold by condition sounds are separate reasons for the mute, and
    // the music is heard only when neither applies. Closing the condition sound takes away just
    // the second.
    manager_->SetSoundEnable(false, 1);
    const uint32_t a = manager_->PlayConditionSound(alarm.c_str(), false, nullptr);
    manager_->CloseUserSound(a);
    EXPECT_TRUE(GroupMuted(manager_->BGM()));
    // Stops that find nothing to stop must not lift the mute either: first an unknown number, then
    // a whole group that is already empty.
    manager_->CloseUserSound(0x20000077u);  // none registered
    manager_->CloseSoundGroup(2);
    EXPECT_TRUE(GroupMuted(manager_->BGM()));
    manager_->SetSoundEnable(true, 1);
    EXPECT_FALSE(GroupMuted(manager_->BGM()));
    // And the other way round: switching the music on while a condition sound is registered
    // keeps it muted until that sound stops.
    const uint32_t b = manager_->PlayConditionSound(alarm.c_str(), true, nullptr);
    manager_->SetSoundEnable(true, -1);
    EXPECT_TRUE(GroupMuted(manager_->BGM()));
    // Closing all groups also removes the looped condition sound. The user's switch is on by now,
    // so nothing holds the music muted any more.
    manager_->CloseSoundGroup(-1);
    EXPECT_FALSE(GroupMuted(manager_->BGM()));
    // The mask strips the group bits from the handle, leaving the number Find expects.
    EXPECT_EQ(manager_->Condition()->Find(b & 0x0FFFFFFF), nullptr);
}

TEST_F(SoundManagerTest, ConditionSoundPlacedByARectangle) {
    const std::string alarm = Tone("alarm.ogg", 1000);
    const int16_t rect[4] = {0, 0, 200, 100};
    const uint32_t h = manager_->PlayConditionSound(alarm.c_str(), false, rect);
    ASSERT_EQ(h, 0x20000001u);
    SoundChannel* c = manager_->Condition()->Find(1);
    ASSERT_NE(c, nullptr);
    // The distances come from the half diagonal of the rectangle: hypot(100, 50) is about 111.8,
    // which gives a minimum of about 55.9 and a maximum of about 167.7.
    const float d = std::hypot(100.0f, 50.0f);
    float mn = 0, mx = 0;
    ASSERT_EQ(c->channel.get3DMinMaxDistance(&mn, &mx), platform::sound::Result::OK);
    EXPECT_FLOAT_EQ(mn, 0.5f * d);
    EXPECT_FLOAT_EQ(mx, 1.5f * d);
    platform::sound::Vector at;
    c->channel.get3DAttributes(&at, nullptr);
    // The sound sits at the rectangle's centre in plain pixels, not in the 4-pixel units used for
    // game sounds, which would give 25 here.
    EXPECT_FLOAT_EQ(at.x, 100.0f);
    EXPECT_FLOAT_EQ(at.y, 50.0f);
    platform::sound::Mode mode = 0;
    c->channel.getMode(&mode);
    EXPECT_TRUE(mode & platform::sound::MODE_3D);
}

TEST_F(SoundManagerTest, SoundsAreCachedByFullPathAndLetGoWhenUnused) {
    // Both files are called beep.ogg and differ only in folder and length. A cache keyed by the
    // bare name would hand the music the 100 ms sound, which the length check below would catch.
    const std::string a = Tone("one/beep.ogg", 100), b = Tone("two/beep.ogg", 900);
    manager_->PlayUISound(a.c_str());
    manager_->PlayBGMSound(b.c_str());
    EXPECT_EQ(manager_->CachedSoundCount(), 2u);
    uint32_t length = 0;
    manager_->BGM()->Channel().record->sound->getLength(&length);
    EXPECT_NEAR(length, 900u, 2u);
    // The UI channel keeps holding its sound after it ended; the next UI sound lets it go.
    Frame(200);
    // The 100 ms sound ended within this frame but still counts as loaded, because its channel has
    // not been reused.
    EXPECT_EQ(manager_->LoadedSoundCount(), 2u);
    manager_->PlayUISound(b.c_str());
    Frame(10);
    // UI and music now share the one loaded sound of the second file. The cache still counts two,
    // since the entry for the first file outlives its sound data.
    EXPECT_EQ(manager_->LoadedSoundCount(), 1u);
    EXPECT_EQ(manager_->CachedSoundCount(), 2u);
    // Backslashes name the same file.
    std::string back = a;
    for (char& ch : back)
        if (ch == '/') ch = '\\';
    // The first file's sound had been let go, so this play has to work from an entry without
    // loaded data. The count staying at 2 shows that the path was matched to the existing entry.
    EXPECT_NE(manager_->PlayUISound(back.c_str()), 0u);
    EXPECT_EQ(manager_->CachedSoundCount(), 2u);
}

TEST_F(SoundManagerTest, SoundListsAndNumberedFiles) {
    SoundList list;
    SoundListGroup g;
    g.key = g.key2 = 5;
    g.count = 1;
    g.entries.resize(1);
    g.entries[0].bytes[1] = 12;
    list.groups.push_back(g);
    // The manager reaches this map through the findSoundList function set by the fixture, which
    // answers null for an absent id such as 71.
    lists_[70] = list;
    SoundList target;
    target.groups.resize(3);
    EXPECT_FALSE(manager_->LoadSoundList(71, target));
    // A failed load leaves the target as it was, with its three groups. A successful one replaces
    // the contents instead of adding to them, hence size 1 below.
    EXPECT_EQ(target.size(), 3u);
    ASSERT_TRUE(manager_->LoadSoundList(70, target));
    ASSERT_EQ(target.size(), 1u);
    ASSERT_NE(target.Find(5), nullptr);
    // The 12 put in byte 1 of the entry comes back through SoundNumber and names the file 12.qsd.
    // Number 0 is not special and gives 0.qsd.
    const uint32_t number = target.Find(5)->entries[0].SoundNumber();
    EXPECT_EQ(manager_->GetSoundFilePath(number), files_.Folder() + "12.qsd");
    EXPECT_EQ(manager_->GetSoundFilePath(0), files_.Folder() + "0.qsd");
}

// Stands apart from the fixture, which asks for the silent output itself. Here the output is left
// at its default and the driver name is one that does not exist, so the manager has to fall back
// on its own.
TEST(SoundManagerDevice, NoDeviceMeansSilentPlayAndOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> lines;
    SoundManager::Options o;
    o.clock = [] { return 0u; };
    o.log = [&](const std::string& line) { lines.push_back(line); };
    {
        // The inner scope ends the manager's life before the last checks: Instance must be null
        // again, and the line count then covers the shutdown as well as the start. The log
        // function refers to lines, which therefore has to outlive the manager.
        SoundManager m(std::move(o));
        EXPECT_TRUE(m.IsAvailable());
        EXPECT_TRUE(m.IsSilent());
        EXPECT_EQ(SoundManager::Instance(), &m);
        EXPECT_EQ(m.PlayUISound("/no/such/file.ogg"), 0u);
    }
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(SoundManager::Instance(), nullptr);
}

}  // namespace
