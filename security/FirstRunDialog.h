#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

namespace wdx {

class Database;

// The first start against a new database: the administrator's password (twice) and the
// hospital's name. "OK" stores them (FirstRun::complete) and closes.
class FirstRunDialog : public QDialog {
    Q_OBJECT
public:
    FirstRunDialog(Database& db, QWidget* parent = nullptr);

    // Shows the dialog; the password chosen, or none when it was closed.
    static std::optional<QString> ask(Database& db, QWidget* parent);

    // The chosen password, kept only until the login that follows has used it.
    QString takePassword();

public Q_SLOTS:
    void save();

private:
    Database& m_db;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLineEdit* m_hospital = nullptr;
    QString m_chosen;
};

} // namespace wdx
