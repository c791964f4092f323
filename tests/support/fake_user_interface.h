#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/editor.h"

namespace quorix::testing {

// A scripted user: answers come from queues set up by the test, and everything shown is recorded.
class FakeUserInterface : public UserInterface {
  public:
    struct Message {
        std::string text;
        std::string caption;
    };
    struct SaveRequest {
        std::string fileName;
        std::string folder;
    };

    std::deque<SaveAnswer> saveAnswers;  // an empty queue answers Cancel
    std::deque<std::optional<std::string>> openChoices;
    std::deque<std::optional<std::string>> saveChoices;
    std::optional<Image> clipboard;
    Status clipboardStatus = Status::success();

    int prompts = 0;
    std::vector<std::string> openFolders;
    std::vector<SaveRequest> saveRequests;
    std::vector<Message> messages;
    std::vector<std::string> errors;
    std::vector<std::string> captions;
    std::vector<Rect> refreshed;
    std::vector<std::pair<int, int>> fits;

    SaveAnswer askSaveChanges() override {
        ++prompts;
        if (saveAnswers.empty())
            return SaveAnswer::Cancel;
        const SaveAnswer a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    std::optional<std::string> chooseOpenFile(const std::string& folder) override {
        openFolders.push_back(folder);
        if (openChoices.empty())
            return std::nullopt;
        auto choice = openChoices.front();
        openChoices.pop_front();
        return choice;
    }
    std::optional<std::string> chooseSaveFile(const std::string& fileName,
                                              const std::string& folder) override {
        saveRequests.push_back({fileName, folder});
        if (saveChoices.empty())
            return std::nullopt;
        auto choice = saveChoices.front();
        saveChoices.pop_front();
        return choice;
    }
    void showMessage(const std::string& text, const std::string& caption) override {
        messages.push_back({text, caption});
    }
    void showError(const std::string& text) override { errors.push_back(text); }
    std::optional<Image> clipboardImage() override { return clipboard; }
    Status setClipboardImage(const Image& image) override {
        if (clipboardStatus.ok())
            clipboard = image;
        return clipboardStatus;
    }
    void showCaption(const std::string& caption) override { captions.push_back(caption); }
    void refreshView(const Rect& changed) override { refreshed.push_back(changed); }
    void fitWindowAround(int width, int height) override { fits.emplace_back(width, height); }
};

}  // namespace quorix::testing
