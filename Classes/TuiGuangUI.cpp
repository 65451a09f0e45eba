// The promotion panel's layer.
#include "Classes/TuiGuangUI.h"

#if __has_include("Classes/TuiGuang.h")
#include "Classes/TuiGuang.h"

stage::RefPtr<TuiGuangUI> TuiGuangUI::create(TuiGuangData /*data*/, bool /*request*/) {
    return stage::createWithInit<TuiGuangUI>();
}
#endif

void TuiGuangUI::show() {}
