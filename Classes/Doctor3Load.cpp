// The layout reader's loader of Doctor 3.
#include "Classes/Doctor3Load.h"

#include "Classes/Doctor3.h"

stage::RefPtr<Doctor3Load> Doctor3Load::loader() { return stage::makeRef<Doctor3Load>(); }

stage::RefPtr<stage::Node> Doctor3Load::createNode(const stage::NodeDescription& /*description*/) { return Doctor3::create(); }
