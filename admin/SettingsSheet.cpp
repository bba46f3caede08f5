#include "admin/SettingsSheet.h"

#include "db/ActivityLog.h"
#include "ftp/PassivePorts.h"
#include "platform/Operator.h"
#include "platform/QtText.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

namespace {

QLineEdit* NamedEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

struct LogBox {
    int action;
    const char* text;
    bool files;  // in "&Files", else "&Other"
};

constexpr LogBox kLogBoxes[] = {
    {LogUPLOAD, "Upload", true},      {LogDOWNLOAD, "Download", true}, {LogRENAME, "Rename", true},
    {LogDELETE, "Delete", true},      {LogCHMOD, "Change Mode", true}, {LogCHGRP, "Change Group", true},
    {LogCHOWN, "Change Owner", true}, {LogKICK, "Kick User", false},   {LogCONSOLE, "Console Message", false},
    {LogUMSG, "User Message", false}, {LogLOGIN, "Log In", false},     {LogLOGOUT, "Log Out", false},
};

std::vector<std::string> UserDataSources()
{
    QFile f(ToQString(UserOdbcIniPath()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return OdbcDataSourceNames(f.readAll().toStdString());
}

}  // namespace

CSetGeneral::CSetGeneral(QWidget* parent)
    : QWidget(parent), m_mail(NamedEdit("mail", this)), m_timeout(NamedEdit("timeout", this)),
      m_lookup(new QCheckBox(tr("&Lookup Client Name"), this)), m_port(NamedEdit("port", this)),
      m_passivePorts(NamedEdit("passivePorts", this)), m_passiveAddress(NamedEdit("passiveAddress", this)),
      m_extensions(new QCheckBox(tr("E&xtensions (FEAT, UTF8, SIZE, MDTM, MLSD, EPSV, APPE ...)"), this)),
      m_loginFailDelay(NamedEdit("loginFailDelay", this)), m_maxLoginFailures(NamedEdit("maxLoginFailures", this)),
      m_banFailures(NamedEdit("banFailures", this)), m_banMinutes(NamedEdit("banMinutes", this)),
      m_tlsCertificate(NamedEdit("tlsCertificate", this)), m_tlsKey(NamedEdit("tlsKey", this)),
      m_tlsRequired(new QComboBox(this)), m_tlsImplicitPort(NamedEdit("tlsImplicitPort", this))
{
    m_lookup->setObjectName("lookup");
    auto* form = new QFormLayout(this);
    form->addRow(tr("&E-Mail"), m_mail);
    form->addRow(tr("Default &Timeout:"), m_timeout);
    form->addRow(m_lookup);
    form->addRow(tr("Port"), m_port);
    m_passivePorts->setPlaceholderText(tr("any"));
    form->addRow(tr("P&assive ports (such as 50000-50100):"), m_passivePorts);
    m_passiveAddress->setPlaceholderText(tr("the connection's own"));
    form->addRow(tr("Passive add&ress named in replies:"), m_passiveAddress);
    m_extensions->setObjectName("extensions");
    form->addRow(m_extensions);
    auto* logins = new QGroupBox(tr("Failed Logins"), this);
    logins->setObjectName("failedLogins");
    auto* limits = new QFormLayout(logins);
    limits->addRow(tr("Reply &delay (ms):"), m_loginFailDelay);
    limits->addRow(tr("&Close connection after (0 = never):"), m_maxLoginFailures);
    limits->addRow(tr("&Ban address after (0 = never):"), m_banFailures);
    limits->addRow(tr("Failures counted and ban kept (&minutes):"), m_banMinutes);
    form->addRow(logins);
    auto* tls = new QGroupBox(tr("TLS (read at start-up)"), this);
    tls->setObjectName("tls");
    auto* tlsForm = new QFormLayout(tls);
    m_tlsCertificate->setPlaceholderText(tr("none: no TLS"));
    m_tlsKey->setPlaceholderText(tr("none: no TLS"));
    tlsForm->addRow(tr("Certi&ficate (PEM file):"), m_tlsCertificate);
    tlsForm->addRow(tr("&Key (PEM file):"), m_tlsKey);
    m_tlsRequired->setObjectName("tlsRequired");
    // In the order of the key's values.
    m_tlsRequired->addItem(tr("Optional"));
    m_tlsRequired->addItem(tr("Named users before login"));
    m_tlsRequired->addItem(tr("Everyone, data connections too"));
    tlsForm->addRow(tr("&Required:"), m_tlsRequired);
    m_tlsImplicitPort->setPlaceholderText(tr("0: none"));
    tlsForm->addRow(tr("&Implicit TLS port:"), m_tlsImplicitPort);
    form->addRow(tls);
}

void CSetGeneral::Show(const SettingsValues& v)
{
    m_mail->setText(ToQString(v.mail));
    m_timeout->setText(QString::number(v.timeout));
    m_lookup->setChecked(v.lookup);
    m_port->setText(QString::number(v.port));
    m_passivePorts->setText(ToQString(v.passivePorts));
    m_passiveAddress->setText(ToQString(v.passiveAddress));
    m_extensions->setChecked(v.extensions);
    m_loginFailDelay->setText(QString::number(v.loginFailDelay));
    m_maxLoginFailures->setText(QString::number(v.maxLoginFailures));
    m_banFailures->setText(QString::number(v.banFailures));
    m_banMinutes->setText(QString::number(v.banMinutes));
    m_tlsCertificate->setText(ToQString(v.tlsCertificate));
    m_tlsKey->setText(ToQString(v.tlsKey));
    m_tlsRequired->setCurrentIndex(v.tlsRequired >= 0 && v.tlsRequired <= kTlsRequiredMax ? v.tlsRequired : 0);
    m_tlsImplicitPort->setText(QString::number(v.tlsImplicitPort));
}

std::string CSetGeneral::Take(SettingsValues& v) const
{
    v.mail = m_mail->text().toStdString();
    v.lookup = m_lookup->isChecked();
    auto timeout = ParseIntegerField(m_timeout->text().toStdString(), kTimeoutMin, kTimeoutMax);
    if (!timeout.value) {
        m_timeout->setFocus();
        return timeout.refusal;
    }
    v.timeout = *timeout.value;
    auto port = ParseIntegerField(m_port->text().toStdString(), kPortMin, kPortMax);
    if (!port.value) {
        m_port->setFocus();
        return port.refusal;
    }
    v.port = *port.value;
    v.passivePorts = m_passivePorts->text().trimmed().toStdString();
    if (!IsPassivePortsValue(v.passivePorts)) {
        m_passivePorts->setFocus();
        return kPassivePortsRefusal;
    }
    v.passiveAddress = m_passiveAddress->text().trimmed().toStdString();
    if (!IsPassiveAddressValue(v.passiveAddress)) {
        m_passiveAddress->setFocus();
        return kPassiveAddressRefusal;
    }
    v.extensions = m_extensions->isChecked();
    const std::tuple<QLineEdit*, int, int*> limits[] = {{m_loginFailDelay, kLoginFailDelayMax, &v.loginFailDelay},
                                                        {m_maxLoginFailures, kLoginFailuresMax, &v.maxLoginFailures},
                                                        {m_banFailures, kLoginFailuresMax, &v.banFailures},
                                                        {m_banMinutes, kBanMinutesMax, &v.banMinutes}};
    for (auto [edit, most, value] : limits) {
        auto f = ParseIntegerField(edit->text().toStdString(), 0, most);
        if (!f.value) {
            edit->setFocus();
            return f.refusal;
        }
        *value = *f.value;
    }
    v.tlsCertificate = m_tlsCertificate->text().trimmed().toStdString();
    v.tlsKey = m_tlsKey->text().trimmed().toStdString();
    v.tlsRequired = m_tlsRequired->currentIndex();
    auto implicitPort = ParseIntegerField(m_tlsImplicitPort->text().toStdString(), 0, kImplicitPortMax);
    if (!implicitPort.value) {
        m_tlsImplicitPort->setFocus();
        return implicitPort.refusal;
    }
    v.tlsImplicitPort = *implicitPort.value;
    return {};
}

CSetDatabase::CSetDatabase(const std::vector<std::string>& dataSources, QWidget* parent)
    : QWidget(parent), m_database(new QComboBox(this)), m_login(NamedEdit("login", this)),
      m_password(NamedEdit("password", this)), m_clusterName(NamedEdit("clusterName", this)),
      m_instanceName(NamedEdit("instanceName", this)), m_heartbeat(NamedEdit("clusterHeartbeat", this))
{
    m_database->setObjectName("database");
    m_database->setEditable(true);  // a name not in the list may be typed
    for (const auto& name : dataSources)
        m_database->addItem(ToQString(name));
    m_password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(this);
    form->addRow(tr("ODBC &Database"), m_database);
    form->addRow(tr("&Login"), m_login);
    form->addRow(tr("&Password"), m_password);
    auto* cluster = new QGroupBox(tr("Cluster (PostgreSQL only; from the next start)"), this);
    cluster->setObjectName("cluster");
    auto* clusterForm = new QFormLayout(cluster);
    m_clusterName->setPlaceholderText(tr("none: a single server"));
    m_instanceName->setPlaceholderText(tr("host name and port"));
    clusterForm->addRow(tr("&Cluster name:"), m_clusterName);
    clusterForm->addRow(tr("&Instance name:"), m_instanceName);
    clusterForm->addRow(tr("&Heartbeat (ms):"), m_heartbeat);
    form->addRow(cluster);
}

void CSetDatabase::Show(const SettingsValues& v)
{
    m_database->setCurrentText(ToQString(v.database));
    m_login->setText(ToQString(v.dbLogin));
    m_password->setText(ToQString(v.dbPassword));
    m_clusterName->setText(ToQString(v.clusterName));
    m_instanceName->setText(ToQString(v.instanceName));
    m_heartbeat->setText(QString::number(v.clusterHeartbeat));
}

std::string CSetDatabase::Take(SettingsValues& v) const
{
    v.database = m_database->currentText().toStdString();
    v.dbLogin = m_login->text().toStdString();
    v.dbPassword = m_password->text().toStdString();
    v.clusterName = m_clusterName->text().trimmed().toStdString();
    v.instanceName = m_instanceName->text().trimmed().toStdString();
    auto heartbeat = ParseIntegerField(m_heartbeat->text().toStdString(), kHeartbeatMin, kHeartbeatMax);
    if (!heartbeat.value) {
        m_heartbeat->setFocus();
        return heartbeat.refusal;
    }
    v.clusterHeartbeat = *heartbeat.value;
    return {};
}

CSetLogging::CSetLogging(QWidget* parent) : QWidget(parent)
{
    auto* files = new QGroupBox(tr("&Files"), this);
    auto* other = new QGroupBox(tr("&Other"), this);
    auto* filesLayout = new QVBoxLayout(files);
    auto* otherLayout = new QVBoxLayout(other);
    for (const LogBox& b : kLogBoxes) {
        auto* box = new QCheckBox(tr(b.text), b.files ? files : other);
        box->setObjectName(ToQString(std::string(LogSettingName(b.action))));
        (b.files ? filesLayout : otherLayout)->addWidget(box);
        m_boxes[b.action] = box;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files);
    layout->addWidget(other);
}

void CSetLogging::Show(const SettingsValues& v)
{
    // Walks the table instead of the array, because a slot without a table row holds a null
    // pointer.
    for (const LogBox& b : kLogBoxes)
        m_boxes[b.action]->setChecked(v.log[b.action]);
}

void CSetLogging::Take(SettingsValues& v) const
{
    for (const LogBox& b : kLogBoxes)
        v.log[b.action] = m_boxes[b.action]->isChecked();
}

// serviceState goes in as given: "running" makes the first line "Service state of this run:
// running".
std::string ServicePageText(const std::string& serviceState)
{
    // Broken into lines here: a wrapping label would break the paths after any "/".
    return "Service state of this run: " + serviceState +
           "\n\nThis program does not register itself as a service.\n"
           "To run it under systemd, install the unit packaging/borvane.service:\n\n"
           "    sudo cp packaging/borvane.service /etc/systemd/system/\n"
           "    sudo systemctl daemon-reload\n"
           "    sudo systemctl enable --now borvane\n\n"
           "Start type and account are set in the unit file (WantedBy=, User=).";
}

CPropService::CPropService(const std::string& serviceState, QWidget* parent)
    : QWidget(parent), m_window(new QCheckBox(tr("Show the &window in service mode (from the next start)"), this)),
      m_adminCommands(new QCheckBox(tr("Take &live commands from borvane-admin (from the next start)"), this))
{
    auto* text = new QLabel(ToQString(ServicePageText(serviceState)), this);
    text->setObjectName("serviceText");
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_window->setObjectName("serviceWindow");
    auto* tradeOff = new QLabel(tr("With a window, the service ends when its display goes away (the X server "
                                   "stops or the session ends), and the FTP service with it. Without one, "
                                   "there is no window for a second copy of the program to show."),
                                this);
    tradeOff->setObjectName("serviceWindowText");
    tradeOff->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_window);
    layout->addWidget(tradeOff);
    m_adminCommands->setObjectName("adminCommands");
    layout->addWidget(m_adminCommands);
    layout->addStretch();
}

void CPropService::Show(const SettingsValues& v)
{
    m_window->setChecked(v.serviceWindow);
    m_adminCommands->setChecked(v.adminCommands);
}

void CPropService::Take(SettingsValues& v) const
{
    v.serviceWindow = m_window->isChecked();
    v.adminCommands = m_adminCommands->isChecked();
}

CSettings::CSettings(IOperator& op, CSettingsStore& store, const std::string& serviceState, QWidget* parent)
    : QDialog(parent), m_op(op), m_store(store), m_general(new CSetGeneral),
      m_database(new CSetDatabase(UserDataSources())), m_logging(new CSetLogging),
      m_service(new CPropService(serviceState))
{
    // Opening registers nothing: on Linux the service is installed as a systemd unit
    // by the administrator, not by the program.
    setWindowTitle(tr("Settings"));
    setModal(true);
    const SettingsValues v = LoadSettingsValues(store);
    m_general->Show(v);
    m_database->Show(v);
    m_logging->Show(v);
    m_service->Show(v);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("pages");
    tabs->addTab(m_general, tr("General"));
    tabs->addTab(m_database, tr("Database"));
    tabs->addTab(m_logging, tr("Logging"));
    tabs->addTab(m_service, tr("NT Service"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

void CSettings::accept()
{
    SettingsValues v;
    if (std::string refusal = m_general->Take(v); !refusal.empty()) {
        m_op.Tell(refusal, OperatorIcon::Warning);  // the sheet stays open
        return;
    }
    if (std::string refusal = m_database->Take(v); !refusal.empty()) {
        m_op.Tell(refusal, OperatorIcon::Warning);
        return;
    }
    m_logging->Take(v);
    m_service->Take(v);
    if (WriteSettingsValues(m_store, v))
        m_op.Tell(kPortChangedMessage);
    LoadLogSwitches();
    QDialog::accept();
}
