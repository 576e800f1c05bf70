// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The settings dialog: the junk-mask list with its check marks, the four behaviour switches and
// the two automatic options that make up the logon-run entry ZIrudaBatch. It reads the store
// once when shown, each value on its own, and writes it only on Apply, in one transaction;
// Cancel discards every change. Its handlers that can fail run through the one guard.

#include "core/services.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace settings {

class TOptionForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 399;
    static constexpr int ClientHeight = 282;
    static constexpr int ItemHeight = 13; // one line of the mask list

    explicit TOptionForm(ui::Services& services, QWidget* parent = nullptr);
    ~TOptionForm() override;

    // Handlers, named after the control and the event.
    void FormActivate();       // the load, once, when the dialog is shown
    void Button1Click();       // Add
    void Button2Click();       // Remove
    void CheckListBox1Click(); // an item was selected: the edit takes its text
    void Button3Click();       // Apply

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void setTabOrder();
    QPushButton* addButton(const char* name, const QRect& place, const QString& caption);
    QCheckBox* addCheckBox(QWidget* container, const char* name, const QRect& place,
                           const QString& caption, const QString& hint = {});
    void Edit1Edited(const QString& text);
    // The parts of the load; each value that cannot be read adds the store's text to
    // `problems`. loadSettings raises the store's error when the settings cannot be opened.
    void loadSettings(QStringList& problems);
    void loadBatchOptions(QStringList& problems);
    void addMask(const QString& mask, bool checked); // appended as the last item
    // The selected item's row; ListIndexError(-1) when none is selected.
    int selectedRow() const;

    ui::Services& services_;
    bool activated_ = false;

    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QWidget* Panel1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
};

// Creates the dialog, shows it modally over `owner` and destroys it when it closes. How it
// was closed does not matter to the caller.
void showOptionDialog(ui::Services& services, QWidget* owner);

} // namespace settings
