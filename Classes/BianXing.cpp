#include "Classes/BianXing.h"

#include "engine/assets/Animation.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

stage::RefPtr<BianXing> BianXing::create() { return stage::createWithInit<BianXing>(); }
BianXing::~BianXing() = default;
bool BianXing::init() { return initWithColor(stage::Color4B(255, 0, 0, 0), 500, 250); }
bool BianXing::init(const config_zi& zi) { config = zi; bxState = STATE_READY; return true; }
void BianXing::onEnter() { LayerColor::onEnter(); }
void BianXing::onExit() { LayerColor::onExit(); }
void BianXing::setZi(const std::string&) {}
stage::RefPtr<stage::Animation> BianXing::getAnimation(int) { return nullptr; }
void BianXing::playeSound(SoundType) {}
void BianXing::begin() {}
void BianXing::pull() {}
void BianXing::tap() {}
void BianXing::callBack() {}
void BianXing::transform() {}
void BianXing::restar() {}
bool BianXing::begint(stage::Touch*, stage::Event*) { return false; }
void BianXing::move(stage::Touch*, stage::Event*) {}
void BianXing::end(stage::Touch*, stage::Event*) {}
void BianXing::cancle(stage::Touch*, stage::Event*) {}
void BianXing::rest() {}
