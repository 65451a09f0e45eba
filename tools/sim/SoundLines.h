// SoundLines: what the game did with sound, as the lines the `sounds` command prints.
//
// It reads the recording audio backend's list of calls from where it stopped last time and turns each
// call that starts or ends a sound into a line:
//   sound: FILE     an effect or the music started
//   stop: FILE      an effect (by the id its play returned) or the music stopped
//   stopall         every effect stopped (a praise that cuts the voices does this)
//   pause: FILE / resume: FILE      the music paused / resumed
//   pauseall / resumeall            every effect paused / resumed
//   unload: FILE    an effect's sound unloaded (which also silences its plays)
// A stop, pause or resume that changes nothing (an id never played or already stopped, the music
// paused while it was not playing) prints nothing, so a "stop:" line always means a sound was cut.
// Preloads and volume changes print nothing. Effects never end by themselves here: the recording
// backend knows no durations, so a "stop:" may come after the sound would have been heard out.
// Not here: running the game or printing (SimRunner).
// Depends on engine/audio (RecordingAudioEngine's AudioCall).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioEngine.h"

namespace sim {

class SoundLines {
public:
    // The lines for the calls after those already read (`calls` is the whole list, which only grows).
    std::vector<std::string> take(const std::vector<stage::AudioCall>& calls);
    // The lines for a batch of calls taken off the backend (RecordingAudioEngine::takeCalls), each
    // batch handed over once, in order; a reader uses either this or take(), not both.
    std::vector<std::string> takeBatch(const std::vector<stage::AudioCall>& calls);

private:
    enum class Music { Stopped, Playing, Paused };

    void addLines(const stage::AudioCall& call, std::vector<std::string>& lines);

    size_t read_ = 0;                          // calls already turned into lines
    std::map<unsigned, std::string> effects_;  // the effects playing or paused, by id
    std::string music_;                        // the music last started
    Music musicState_ = Music::Stopped;
};

}  // namespace sim
