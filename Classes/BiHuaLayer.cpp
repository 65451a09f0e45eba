#include "Classes/BiHuaLayer.h"

#include "engine/assets/Animation.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

stage::RefPtr<BiHuaLayer> BiHuaLayer::create() { return stage::createWithInit<BiHuaLayer>(); }
BiHuaLayer::~BiHuaLayer() = default;
bool BiHuaLayer::init() { return initWithColor(stage::Color4B(255, 0, 0, 0), 500, 250); }
bool BiHuaLayer::init(const config_zi& zi) { config = zi; return true; }
void BiHuaLayer::setZi(const std::string&) {}
void BiHuaLayer::setClickState(bool, bool, bool, bool) {}
void BiHuaLayer::setClickState(StateType) {}
stage::RefPtr<stage::Animation> BiHuaLayer::getAnimation(int, int) { return nullptr; }
void BiHuaLayer::playeSound(SoundType) {}
void BiHuaLayer::allstep() {}
void BiHuaLayer::substep() {}
void BiHuaLayer::nextstep() {}
void BiHuaLayer::restart() {}
std::string BiHuaLayer::frameName(int) const { return {}; }
void BiHuaLayer::playOnce(stage::RefPtr<stage::Animation>) {}
