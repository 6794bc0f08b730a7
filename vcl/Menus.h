#pragma once

#include <QAction>
#include <QMenu>

#include <functional>
#include <string_view>

class QPoint;

struct TMenuItemDescription {
    std::string_view Name;
    std::string_view Caption;
    bool Checked = false;
};

// One command of a context menu. Its check mark is what the form set, whatever the user
// chooses: choosing an item never ticks or unticks it by itself.
class TMenuItem : public QAction {
  public:
    TMenuItem(QObject* owner, const TMenuItemDescription& description);

    std::function<void()> OnClick;
    void SetChecked(bool checked);

  private:
    bool checked_ = false;
};

// A right-click menu, built once with its form and shown again each time.
class TPopupMenu : public QMenu {
  public:
    TPopupMenu(QWidget* owner, std::string_view name);

    TMenuItem* Add(const TMenuItemDescription& description);
    void Popup(const QPoint& where);
};
