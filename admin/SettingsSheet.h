#pragma once
// The modal "Settings" sheet: pages General, Database, Logging and NT Service, OK and
// Cancel only. The pages only move values between SettingsValues and their widgets.

#include "admin/SettingsValues.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <string>

class IOperator;
class CSettingsStore;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;

class CSetGeneral : public QWidget {
public:
    explicit CSetGeneral(QWidget* parent = nullptr);
    void Show(const SettingsValues& v);
    // Copies the fields into v; the refusal text when a number is out of range.
    std::string Take(SettingsValues& v) const;

private:
    QLineEdit* m_mail;
    QLineEdit* m_timeout;
    QCheckBox* m_lookup;
    QLineEdit* m_port;
    QLineEdit* m_passivePorts;
    QLineEdit* m_passiveAddress;
    QCheckBox* m_extensions;
    // Failed logins
    QLineEdit* m_loginFailDelay;
    QLineEdit* m_maxLoginFailures;
    QLineEdit* m_banFailures;
    QLineEdit* m_banMinutes;
    // TLS
    QLineEdit* m_tlsCertificate;
    QLineEdit* m_tlsKey;
    QComboBox* m_tlsRequired;
    QLineEdit* m_tlsImplicitPort;
};

class CSetDatabase : public QWidget {
public:
    CSetDatabase(const std::vector<std::string>& dataSources, QWidget* parent = nullptr);
    void Show(const SettingsValues& v);
    // The refusal text when the heartbeat is out of range.
    std::string Take(SettingsValues& v) const;

private:
    QComboBox* m_database;
    QLineEdit* m_login;
    QLineEdit* m_password;
    QLineEdit* m_clusterName;
    QLineEdit* m_instanceName;
    QLineEdit* m_heartbeat;
};

class CSetLogging : public QWidget {
public:
    explicit CSetLogging(QWidget* parent = nullptr);
    void Show(const SettingsValues& v);
    void Take(SettingsValues& v) const;

private:
    std::array<QCheckBox*, 13> m_boxes{};
};

// No service manager to register with here: the page shows what this run knows of
// its service state and the systemd unit to install instead.
class CPropService : public QWidget {
public:
    CPropService(const std::string& serviceState, QWidget* parent = nullptr);
    void Show(const SettingsValues& v);
    void Take(SettingsValues& v) const;

private:
    QCheckBox* m_window;
    QCheckBox* m_adminCommands;
};

std::string ServicePageText(const std::string& serviceState);

class CSettings : public QDialog {
public:
    // Reads every field from store; writes back to it only on OK.
    CSettings(IOperator& op, CSettingsStore& store, const std::string& serviceState, QWidget* parent = nullptr);
    void accept() override;

private:
    IOperator& m_op;
    CSettingsStore& m_store;
    CSetGeneral* m_general;
    CSetDatabase* m_database;
    CSetLogging* m_logging;
    CPropService* m_service;
};
