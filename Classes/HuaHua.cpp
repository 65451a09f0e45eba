#include "Classes/HuaHua.h"

#include "engine/scene/Sprite.h"

stage::RefPtr<HuaHua> HuaHua::create() { return stage::createWithInit<HuaHua>(); }
HuaHua::~HuaHua() = default;
bool HuaHua::init() { setContentSize(stage::Size(500, 250)); return true; }
bool HuaHua::init(const config_zi& zi, int) { config = zi; return true; }
void HuaHua::update(float) {}
void HuaHua::setZi(const std::string&) {}
float HuaHua::getAngle(stage::Vec2, stage::Vec2) { return 0; }
void HuaHua::setPlane(bool) {}
void HuaHua::zidong(bool) {}
void HuaHua::getAnimation(int, int) {}
void HuaHua::moveCallBack(int) {}
void HuaHua::isYiBi() {}
void HuaHua::restar() {}
void HuaHua::puman() {}
void HuaHua::puman1() {}
void HuaHua::playeSound(SoundType) {}
bool HuaHua::begin(stage::Touch*, stage::Event*) { return false; }
void HuaHua::move(stage::Touch*, stage::Event*) {}
void HuaHua::end(stage::Touch*, stage::Event*) {}
void HuaHua::cancle(stage::Touch*, stage::Event*) {}
const std::vector<stage::Sprite*>& HuaHua::strokeDots() const { static const std::vector<stage::Sprite*> none; return none; }
int HuaHua::nextTraceable(int) const { return -1; }
