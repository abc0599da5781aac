// A window panel put together the way the controls do it: the skin's frame composed to the
// panel's size, a button piece, a progress bar, and labels in Chinese and Latin text.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/core/UI_Types.h"

namespace toolkit::test {

class SamplePanel {
public:
    // Composes the pieces of the skin "dating"; `extraLabels` more one-line labels below.
    explicit SamplePanel(int extraLabels = 0);
    void Render();
    std::vector<std::unique_ptr<UI_clsLabel>>& Labels() { return labels_; }

private:
    TextureRef frame_;
    int32_t frameW_ = 0, frameH_ = 0;
    std::vector<std::unique_ptr<UI_clsLabel>> labels_;
};

}  // namespace toolkit::test
