// The layout reader's loader of Doctor 2.
#include "Classes/Doctor2Load.h"

#include "Classes/Doctor2.h"

stage::RefPtr<Doctor2Load> Doctor2Load::loader() { return stage::makeRef<Doctor2Load>(); }

stage::RefPtr<stage::Node> Doctor2Load::createNode(const stage::NodeDescription& /*description*/) { return Doctor2::create(); }
