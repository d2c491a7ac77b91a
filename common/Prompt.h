#pragma once

#include "Problem.h"

#include <QList>
#include <QString>

class QWidget;

namespace wdx {

// Every message box and Yes/No question goes through here, so tests can answer them and
// read what a person would have seen.
class Prompt {
public:
    virtual ~Prompt() = default;
    virtual void show(const Problem& message) = 0;
    // Returns true for Yes. defaultNo preselects No (deletions).
    virtual bool ask(const QString& text, const QString& title, bool defaultNo = true) = 0;

    // The prompt screens use; a QMessageBox one unless a test installed its own.
    static Prompt& current();
    static void install(Prompt* prompt); // nullptr restores the message-box prompt
};

// Shows Problems as QMessageBoxes parented to the active window.
class MessageBoxPrompt final : public Prompt {
public:
    void show(const Problem& message) override;
    bool ask(const QString& text, const QString& title, bool defaultNo) override;
};

// For tests: records messages and answers questions from a queue (No when it is empty).
class ScriptedPrompt final : public Prompt {
public:
    void show(const Problem& message) override { shown.append(message); }
    bool ask(const QString& text, const QString& title, bool defaultNo) override
    {
        asked.append(text);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    QList<Problem> shown;
    QStringList asked;
    QList<bool> answers;
};

// Shows the problem and focuses its field inside the screen.
void showProblem(QWidget* screen, const Problem& problem);

} // namespace wdx
