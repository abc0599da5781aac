// The input-method bar that EndRender draws. The text-input part of the toolkit provides the
// real bar through SetIMEBarFactory; until then the bar is an inert one that draws nothing.
#pragma once

#include <functional>
#include <memory>

namespace toolkit {

class UI_IMEBar {
public:
    virtual ~UI_IMEBar() = default;
    virtual void SetVisible(bool visible) { visible_ = visible; }
    virtual bool Visible() const { return visible_; }
    virtual void Render() {}
    virtual void Delete() {}

private:
    bool visible_ = false;
};

using IMEBarFactory = std::function<std::unique_ptr<UI_IMEBar>(int left, int top, int width, int height)>;
void SetIMEBarFactory(IMEBarFactory factory);
std::unique_ptr<UI_IMEBar> MakeIMEBar(int left, int top, int width, int height);

}  // namespace toolkit
