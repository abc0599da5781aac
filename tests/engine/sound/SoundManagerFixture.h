// A sound manager on the silent output with its clock in the test's hands, and short tones.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/effects/ConditionSoundGroup.h"
#include "engine/effects/GameSoundGroup.h"
#include "engine/effects/SoundGroup.h"
#include "engine/effects/SoundManager.h"
#include "tests/platform/sound/SoundTestFiles.h"

namespace qxtest {

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        quillon::SoundManager::Options o;
        o.clock = [this] { return now_; };
        o.soundFolder = files_.Folder();
        o.output = platform::sound::OutputType::NOSOUND;
        o.findSoundList = [this](uint32_t id) -> const quillon::SoundList* {
            auto it = lists_.find(id);
            return it == lists_.end() ? nullptr : &it->second;
        };
        manager_ = std::make_unique<quillon::SoundManager>(std::move(o));
        ASSERT_TRUE(manager_->IsAvailable());
    }
    // A tone of `ms` milliseconds in the test folder (sub-folder allowed), as WAVE.
    std::string Tone(const std::string& name, uint32_t ms = 300) {
        qxtools::ToneSpec spec;
        spec.durationMs = ms;
        spec.fadeMs = 0;
        if (name.find('/') != std::string::npos)
            std::filesystem::create_directories(files_.Folder() + name.substr(0, name.rfind('/')));
        files_.Tone(name, spec);
        return files_.Folder() + name;
    }
    // One frame: the clock moves on and the manager updates with the listener at (x, y).
    void Frame(uint32_t ms, float x = 0, float y = 0) {
        now_ += ms;
        manager_->Update(x, y);
    }
    bool GroupMuted(quillon::SoundGroup* g) {
        bool mute = false;
        g->ChannelGroup()->getMute(&mute);
        return mute;
    }
    float GroupVolume(quillon::SoundGroup* g) {
        float v = -1;
        g->ChannelGroup()->getVolume(&v);
        return v;
    }
    int32_t Playing() {
        int32_t n = -1;
        manager_->GetSystem()->getChannelsPlaying(&n);
        return n;
    }

    uint32_t now_ = 10000;
    SoundFiles files_;
    std::map<uint32_t, quillon::SoundList> lists_;
    std::unique_ptr<quillon::SoundManager> manager_;
};

}  // namespace qxtest
