/*
 * Holds the current application object and the GL attributes in file-local variables, so both can
 * be reached through static calls.
 */
#include "engine/host/Application.h"

#include <cassert>

namespace stage {

namespace {
Application* theApplication = nullptr;
GLContextAttrs contextAttrs;
}  // namespace

Application::Application() {
    assert(theApplication == nullptr && "only one application object may exist");
    theApplication = this;
}

Application::~Application() {
    // Only the object the pointer names clears it; destroying another one leaves it alone.
    if (theApplication == this) theApplication = nullptr;
}

Application* Application::getInstance() { return theApplication; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs = attrs; }

GLContextAttrs Application::getGLContextAttrs() { return contextAttrs; }

}  // namespace stage
