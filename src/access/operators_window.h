#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace kv {

class Database;

// "Operators": who may sign in, at which level, and whether still active.
class TfmOperators final : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOperators(Database& database, QWidget* parent = nullptr);

private:
    void refill();
    void rowChosen();
    void btSaveClick();
    void btNewClick();

    Database& m_database;
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_ebName = nullptr;
    QComboBox* m_cbLevel = nullptr;
    QCheckBox* m_ckActive = nullptr;
    QLineEdit* m_mePassword = nullptr;
    QLineEdit* m_meReenter = nullptr;
};

} // namespace kv
