/*
 * Turns an Alert into a modal QMessageBox and returns the clicked button's position in the list,
 * unless an installed override answers instead.
 */
#include "desktop/Alert.h"

#include "core/ScopedOverride.h"

#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace platform {

int Alert::run() const
{
    if (auto *stand = OverrideSlot<Override>::current())
        return stand->run(*this);

    QMessageBox box;
    switch (style) {
    case Style::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Style::Informational:
        box.setIcon(QMessageBox::Information);
        break;
    case Style::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setText(message);
    box.setInformativeText(informativeText);
    // Keeps each button at its list index, because the box lays buttons out by role: with OK and
    // Cancel, a click on Cancel matches added[1] and returns 1.
    std::vector<QAbstractButton *> added;
    for (int i = 0; i < buttons.size(); ++i)
        added.push_back(box.addButton(buttons.at(i),
                                      i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    box.exec();
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (box.clickedButton() == added[i])
            return static_cast<int>(i);
    }
    return 0;
}

} // namespace platform
