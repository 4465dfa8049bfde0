#include "desktop/Alert.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {
AlertRecorder *g_recorder = nullptr;
}

int Alert::run() const
{
    if (g_recorder)
        return g_recorder->record(*this);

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

AlertRecorder::AlertRecorder(int answer)
    : m_answer(answer)
    , m_previous(g_recorder)
{
    g_recorder = this;
}

AlertRecorder::~AlertRecorder()
{
    g_recorder = m_previous;
}

int AlertRecorder::record(const Alert &alert)
{
    m_alerts.push_back(alert);
    return m_answer;
}

} // namespace platform
