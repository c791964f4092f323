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
    std::vector<Notice> notices;
    std::vector<Failure> failures;
    std::vector<Problem> problems;    // why each failed
    std::vector<std::string> errors;  // the problems in plain English
    std::vector<std::string> documentNames;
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
    void tell(Notice notice) override { notices.push_back(notice); }
    void reportFailure(Failure failure, const Problem& problem) override {
        failures.push_back(failure);
        problems.push_back(problem);
        errors.push_back(englishText(problem));
    }
    std::optional<Image> clipboardImage() override { return clipboard; }
    Status setClipboardImage(const Image& image) override {
        if (clipboardStatus.ok())
            clipboard = image;
        return clipboardStatus;
    }
    void showDocumentName(const std::string& name) override { documentNames.push_back(name); }
    void refreshView(const Rect& changed) override { refreshed.push_back(changed); }
    void fitWindowAround(int width, int height) override { fits.emplace_back(width, height); }
};

}  // namespace quorix::testing
