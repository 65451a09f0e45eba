// RecordingAudioEngine: each do...() hook appends one AudioCall with its arguments as given, then
// updates the simulated state described in RecordingAudioEngine.h; toString() and operator<< print the
// calls so a failing test shows them readably. Effect ids count up from 1 and skip NO_EFFECT when they
// wrap; a paused effect is alive but not "playing"; unloading a sound ends its live effects, as on the
// device.
#include "engine/audio/RecordingAudioEngine.h"

#include <algorithm>
#include <ostream>

namespace stage {

// The switch has no default, so a compiler that checks enum switches can point out a new Kind left
// without a name.
const char* toString(AudioCall::Kind kind) {
    using K = AudioCall::Kind;
    switch (kind) {
        case K::PlayMusic: return "PlayMusic";
        case K::StopMusic: return "StopMusic";
        case K::PauseMusic: return "PauseMusic";
        case K::ResumeMusic: return "ResumeMusic";
        case K::SetMusicVolume: return "SetMusicVolume";
        case K::PlayEffect: return "PlayEffect";
        case K::StopEffect: return "StopEffect";
        case K::StopAllEffects: return "StopAllEffects";
        case K::PauseAllEffects: return "PauseAllEffects";
        case K::ResumeAllEffects: return "ResumeAllEffects";
        case K::PreloadEffect: return "PreloadEffect";
        case K::UnloadEffect: return "UnloadEffect";
        case K::SetEffectsVolume: return "SetEffectsVolume";
    }
    // Reached only when kind holds a value that is none of the enumerators listed above.
    return "?";
}

// Bools print as 0 or 1 unless the stream has boolalpha set, so a StopMusic call with releaseData
// true reads "StopMusic(releaseData=1)".
std::ostream& operator<<(std::ostream& out, const AudioCall& call) {
    using K = AudioCall::Kind;
    out << toString(call.kind);
    switch (call.kind) {
        case K::PlayMusic: return out << "(" << call.name << ", loop=" << call.loop << ")";
        case K::StopMusic: return out << "(releaseData=" << call.releaseData << ")";
        case K::SetMusicVolume:
        case K::SetEffectsVolume: return out << "(" << call.volume << ")";
        case K::PlayEffect:
            return out << "(" << call.name << ", loop=" << call.loop << ", pitch=" << call.pitch
                       << ", pan=" << call.pan << ", gain=" << call.gain << ") -> " << call.id;
        case K::StopEffect: return out << "(" << call.id << ")";
        case K::PreloadEffect:
        case K::UnloadEffect: return out << "(" << call.name << ")";
        // The kinds without arguments end here. A new kind that takes arguments needs its own
        // case, or its values will be missing from the printed call.
        default: return out << "()";
    }
}

// The reference points into calls_, so it holds only until the next append or clear(); the hooks
// fill in their fields before anything else is recorded.
AudioCall& RecordingAudioEngine::record(AudioCall::Kind kind) {
    calls_.emplace_back();
    calls_.back().kind = kind;
    return calls_.back();
}

RecordingAudioEngine* RecordingAudioEngine::install() {
    auto engine = std::make_unique<RecordingAudioEngine>();
    // The raw pointer is taken before the move, which leaves `engine` null. It dangles once
    // another engine is installed.
    RecordingAudioEngine* raw = engine.get();
    AudioEngine::setInstance(std::move(engine));
    return raw;
}

// The result holds copies, so it outlives a later clear() or further calls.
std::vector<AudioCall> RecordingAudioEngine::callsOf(AudioCall::Kind kind) const {
    std::vector<AudioCall> out;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
                 [kind](const AudioCall& c) { return c.kind == kind; });
    return out;
}

// Read from the call list, not from the live effects: a stopped effect is still listed, while
// clear() empties the result.
std::vector<std::string> RecordingAudioEngine::effectNamesPlayed() const {
    std::vector<std::string> out;
    for (const AudioCall& c : calls_) {
        if (c.kind == AudioCall::Kind::PlayEffect) out.push_back(c.name);
    }
    return out;
}

std::vector<std::string> RecordingAudioEngine::musicNamesPlayed() const {
    std::vector<std::string> out;
    for (const AudioCall& c : calls_) {
        if (c.kind == AudioCall::Kind::PlayMusic) out.push_back(c.name);
    }
    return out;
}

// Plays append to live_ and removals keep the order of the rest, which gives oldest first.
std::vector<unsigned> RecordingAudioEngine::liveEffectIds() const {
    std::vector<unsigned> out;
    for (const LiveEffect& e : live_) out.push_back(e.id);
    return out;
}

// The pointer is into live_, so any play, stop or unload may invalidate it; callers use it at once
// and don't keep it.
const RecordingAudioEngine::LiveEffect* RecordingAudioEngine::findLive(unsigned id) const {
    auto it = std::find_if(live_.begin(), live_.end(), [id](const LiveEffect& e) { return e.id == id; });
    return it == live_.end() ? nullptr : &*it;
}

std::string RecordingAudioEngine::effectName(unsigned id) const {
    const LiveEffect* e = findLive(id);
    return e ? e->name : std::string();
}

// False means either playing or stale; effectName() or liveEffectIds() can tell the two apart.
bool RecordingAudioEngine::isEffectPaused(unsigned id) const {
    const LiveEffect* e = findLive(id);
    return e && e->paused;
}

// ---- music ------------------------------------------------------------------------------------------

void RecordingAudioEngine::doPlayBackgroundMusic(const std::string& name, bool loop) {
    AudioCall& call = record(AudioCall::Kind::PlayMusic);
    call.name = name;
    call.loop = loop;
    lastMusic_ = name;
    musicLoop_ = loop;
    // Set from any state, so a new play also ends a pause.
    musicState_ = MusicState::Playing;
}

void RecordingAudioEngine::doStopBackgroundMusic(bool releaseData) {
    record(AudioCall::Kind::StopMusic).releaseData = releaseData;
    // lastMusic_ and musicLoop_ are left alone, so both still describe the stopped track.
    // releaseData is only recorded.
    musicState_ = MusicState::Stopped;
}

void RecordingAudioEngine::doPauseBackgroundMusic() {
    record(AudioCall::Kind::PauseMusic);
    // Without the check, pause on stopped music would make it Paused, and the next resume would
    // turn that into Playing.
    if (musicState_ == MusicState::Playing) musicState_ = MusicState::Paused;
}

void RecordingAudioEngine::doResumeBackgroundMusic() {
    record(AudioCall::Kind::ResumeMusic);
    if (musicState_ == MusicState::Paused) musicState_ = MusicState::Playing;
}

void RecordingAudioEngine::doSetBackgroundMusicVolume(float volume) {
    record(AudioCall::Kind::SetMusicVolume).volume = volume;
}

// ---- effects ----------------------------------------------------------------------------------------

unsigned RecordingAudioEngine::doPlayEffect(const std::string& name, bool loop, float pitch, float pan,
                                            float gain) {
    // Ids go on counting after clear(), so an id from before it is not handed out again right
    // away.
    if (++lastId_ == NO_EFFECT) ++lastId_;
    AudioCall& call = record(AudioCall::Kind::PlayEffect);
    call.name = name;
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    call.id = lastId_;
    // A new effect starts unpaused even after doPauseAllEffects(), which marks only the entries
    // present at that moment.
    live_.push_back(LiveEffect{lastId_, name, false});
    return lastId_;
}

void RecordingAudioEngine::doStopEffect(unsigned id) {
    // Recorded even when the id is stale; the erase below then matches nothing.
    record(AudioCall::Kind::StopEffect).id = id;
    std::erase_if(live_, [id](const LiveEffect& e) { return e.id == id; });
}

void RecordingAudioEngine::doStopAllEffects() {
    // One call is recorded however many effects end, with no StopEffect for each.
    record(AudioCall::Kind::StopAllEffects);
    live_.clear();
}

void RecordingAudioEngine::doPauseAllEffects() {
    record(AudioCall::Kind::PauseAllEffects);
    for (LiveEffect& e : live_) e.paused = true;
}

void RecordingAudioEngine::doResumeAllEffects() {
    record(AudioCall::Kind::ResumeAllEffects);
    for (LiveEffect& e : live_) e.paused = false;
}

bool RecordingAudioEngine::doIsEffectPlaying(unsigned id) const {
    // Queries like this one add nothing to the call list.
    const LiveEffect* e = findLive(id);
    return e && !e->paused;
}

void RecordingAudioEngine::doPreloadEffect(const std::string& name) {
    record(AudioCall::Kind::PreloadEffect).name = name;
    // Repeated preloads are each recorded but share one set entry. Playing an effect does not mark
    // it preloaded.
    preloaded_.insert(name);
}

void RecordingAudioEngine::doUnloadEffect(const std::string& name) {
    // Sounds are matched by the exact name given, so "a.wav" and "sfx/a.wav" count as different
    // sounds here.
    record(AudioCall::Kind::UnloadEffect).name = name;
    preloaded_.erase(name);
    // As on the device: freeing a sound stops the effects that play it.
    std::erase_if(live_, [&name](const LiveEffect& e) { return e.name == name; });
}

void RecordingAudioEngine::doSetEffectsVolume(float volume) {
    // Only recorded: 1.5 stays 1.5, and no live effect changes.
    record(AudioCall::Kind::SetEffectsVolume).volume = volume;
}

}  // namespace stage
