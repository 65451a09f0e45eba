// Application: the base of the game's application object, whose callbacks the host invokes.
//
// The host (desktop window, headless driver, a phone's native entry) creates exactly one application
// object, asks it for the GL context attributes before it makes a surface, calls
// applicationDidFinishLaunching() once the engine is up, and the background/foreground pair whenever
// the app is hidden or shown again. Nothing of the game runs before the launch callback.
#pragma once

namespace stage {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object, or null before it is created.
    static Application* getInstance();

    // Called before the surface is made; the override calls setGLContextAttrs().
    virtual void initGLContextAttrs() {}
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

// The host's entry point into the game: implemented by the game, it creates the application object.
// (The desktop and headless hosts call it once; the object lives until the process ends.)
Application* createApplication();

}  // namespace stage
