#pragma once

#include <memory>

namespace quorix {

class DialogRunner;
class SettingsStore;
class AboutBox;
class MainWindow;
class TShapeForm;
class TSurfaceForm;
class TEffectsForm;
class TTexDialog;

// The application's windows for one run. They are created in the order main window, texture
// dialog, about box, shape window, surface window, effects window, and destroyed in the reverse order; the main
// window's writeSession, which writes the settings, runs when the others are gone.
class AppWindows {
  public:
    AppWindows(SettingsStore& store, DialogRunner& dialogs);
    ~AppWindows();
    AppWindows(const AppWindows&) = delete;
    AppWindows& operator=(const AppWindows&) = delete;

    MainWindow& mainWindow() { return *mainWindow_; }
    TTexDialog& texDialog() { return *texDialog_; }
    AboutBox& aboutBox() { return *aboutBox_; }
    TShapeForm& shapeForm() { return *shapeForm_; }
    TSurfaceForm& surfaceForm() { return *surfaceForm_; }
    TEffectsForm& effectsForm() { return *effectsForm_; }

  private:
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<TTexDialog> texDialog_;
    std::unique_ptr<AboutBox> aboutBox_;
    std::unique_ptr<TShapeForm> shapeForm_;
    std::unique_ptr<TSurfaceForm> surfaceForm_;
    std::unique_ptr<TEffectsForm> effectsForm_;
};

// When the environment variable QUORIX_SCREENSHOT names a PNG file, saves a picture of the
// visible windows there once the main window is shown, then closes the main window. Used by
// scripts/screenshot.sh.
void scheduleScreenshotIfAsked(AppWindows& windows);

}  // namespace quorix
