// The layout reader's loader of Doctor 1.
#include "Classes/Doctor1Load.h"

#include "Classes/Doctor1.h"

stage::RefPtr<Doctor1Load> Doctor1Load::loader() { return stage::makeRef<Doctor1Load>(); }

stage::RefPtr<stage::Node> Doctor1Load::createNode(const stage::NodeDescription& /*description*/) { return Doctor1::create(); }
