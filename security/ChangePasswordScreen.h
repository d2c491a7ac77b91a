#pragma once

#include <QWidget>

class QLineEdit;

namespace wdx {

struct Session;

// "Change Password": the logged-in user's own password.
class ChangePasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordScreen(Session& session, QWidget* parent = nullptr);

public Q_SLOTS:
    void save();

private:
    Session& m_session;
    QLineEdit* m_previous = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
};

} // namespace wdx
