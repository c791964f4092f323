#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/editor.h"

namespace quorix::testing {

// A scripted user: answers come from queues and settings made by the test, and everything shown
// is recorded. The one fake user interface of the tests: the window tests use it to drive a
// reference editor, the tool window tests to see what their editor reports.
class FakeUserInterface : public UserInterface {
  public:
    struct SaveRequest {
        std::string fileName;
        std::string folder;
    };

    std::deque<SaveAnswer> saveAnswers;
    SaveAnswer unansweredSave = SaveAnswer::Cancel;  // the answer once saveAnswers is empty
    std::deque<std::optional<std::string>> openChoices;
    std::deque<std::optional<std::string>> saveChoices;
    std::deque<std::optional<std::string>> recipeChoices;
    // The clipboard's opaque image, and a picture with alpha that a paste takes before it.
    std::optional<Image> clipboard;
    std::optional<std::pair<Image, CoveragePlane>> pictureOnClipboard;
    Status clipboardStatus = Status::success();

    int prompts = 0;
    std::vector<std::string> openFolders;
    std::vector<SaveRequest> saveRequests;
    std::vector<SaveRequest> recipeRequests;
    std::vector<Notice> notices;
    std::vector<Failure> failures;
    std::vector<Problem> problems;    // why each failed
    std::vector<std::string> errors;  // the problems in plain English
    std::vector<std::string> documentNames;
    std::vector<Rect> refreshed;
    std::vector<std::pair<int, int>> fits;
    std::vector<std::uint8_t> pngOnClipboard;  // the PNG of the last copy with alpha

    // Neither a notice nor a failure was shown.
    bool shownNothing() const { return notices.empty() && failures.empty(); }

    SaveAnswer askSaveChanges() override {
        ++prompts;
        if (saveAnswers.empty())
            return unansweredSave;
        const SaveAnswer a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    std::optional<std::string> chooseOpenFile(const std::string& folder) override {
        openFolders.push_back(folder);
        return next(openChoices);
    }
    std::optional<std::string> chooseSaveFile(const std::string& fileName,
                                              const std::string& folder) override {
        saveRequests.push_back({fileName, folder});
        return next(saveChoices);
    }
    std::optional<std::string> chooseRecipeFile(const std::string& fileName,
                                                const std::string& folder) override {
        recipeRequests.push_back({fileName, folder});
        return next(recipeChoices);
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
    std::optional<std::pair<Image, CoveragePlane>> clipboardPicture() override {
        if (pictureOnClipboard)
            return pictureOnClipboard;
        return UserInterface::clipboardPicture();
    }
    Status setClipboardPicture(const Image& opaque, const std::vector<std::uint8_t>& png) override {
        pngOnClipboard = png;
        return setClipboardImage(opaque);
    }
    void showDocumentName(const std::string& name) override { documentNames.push_back(name); }
    void refreshView(const Rect& changed) override { refreshed.push_back(changed); }
    void fitWindowAround(int width, int height) override { fits.emplace_back(width, height); }

  private:
    static std::optional<std::string> next(std::deque<std::optional<std::string>>& choices) {
        if (choices.empty())
            return std::nullopt;
        auto choice = choices.front();
        choices.pop_front();
        return choice;
    }
};

}  // namespace quorix::testing
