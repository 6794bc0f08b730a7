#pragma once

#include "Graphics.h"

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>

class AboveFullScreen;
class QEventLoop;
class TPopupMenu;

enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TPosition { poDesigned, poDefault };
enum class TBorderIcons { biDefault, biSystemMenuOnly };

// How a form looks when it is created; the forms give theirs in one place.
struct TFormDescription {
    std::string_view Name;
    std::string_view Caption;
    TBorderIcons BorderIcons = TBorderIcons::biDefault;
    TFormStyle FormStyle = TFormStyle::fsNormal;
    TPosition Position = TPosition::poDesigned;
    TBounds Bounds; // outer size, title bar and frame included, as laid out
    TColor Color = TColor::clBtnFace;
    TFont Font;
    std::string_view Icon; // a Qt resource path, or empty
};

// A top-level window. Sizes are outer sizes as the forms were laid out; the client area is what
// is left inside a standard frame, wherever the window manager draws its own.
class TForm : public QWidget {
  public:
    explicit TForm(QWidget* owner);
    ~TForm() override;

    std::function<void()> OnCreate;
    // Runs whenever the form closes, by Close or by the title bar's close button.
    std::function<void()> OnClose;

    void SetFormStyle(TFormStyle style);
    TFormStyle FormStyle() const { return style_; }
    void SetWidth(int width);
    void SetHeight(int height);
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

    // Shows the form modal to the whole application and returns once it is closed.
    void ShowModal();
    void Close();

    // Runs OnCreate once the form and its components exist, before it is first shown.
    void DoCreate();

    // The size of the frame around the client area that the laid-out outer sizes include.
    static constexpr int FrameWidth = 16;
    static constexpr int FrameHeight = 39;

  protected:
    void Describe(const TFormDescription& description);
    // Focus moves through the controls in this order with Tab.
    static void SetTabOrder(std::initializer_list<QWidget*> controls);

    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    Qt::WindowFlags FlagsFor(TFormStyle style) const;
    // A shown form of its own kept on top also stays above a full-screen slide show.
    void UpdateAboveFullScreen();

    TFormStyle style_ = TFormStyle::fsNormal;
    TBorderIcons borderIcons_ = TBorderIcons::biDefault;
    TPopupMenu* popupMenu_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
    std::unique_ptr<AboveFullScreen> aboveFullScreen_;
};
