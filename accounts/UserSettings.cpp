/*
 * Puts the account's values into a tabbed dialog and returns the edited ones. CUserSettings::Show
 * builds the dialog, runs it and reads Values() only after OK. The constructor fills the pages
 * from the values that came in; accept() checks the login and the number fields and keeps the
 * dialog open when one is refused. Length limits are handed to the edit fields themselves, so
 * accept() does not check them.
 */
#include "accounts/UserSettings.h"

#include "accounts/LimitedTextEdit.h"
#include "accounts/PasswordEdit.h"
#include "accounts/PasswordField.h"
#include "accounts/SheetLimits.h"
#include "platform/Operator.h"
#include "platform/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Used as tab indexes, so the order must be that of the addTab calls: FileLimits is 1, the second
// tab.
enum Page { Connection, FileLimits, Accounting, LoginMessage, Notes };

QLineEdit* Edit(const std::string& text, int limit, const char* name)
{
    // setMaxLength also cuts text already in the field, so a longer stored value is shown
    // shortened.
    auto* e = new QLineEdit(ToQString(text));
    e->setMaxLength(limit);
    e->setObjectName(name);
    return e;
}

QLineEdit* NumberEdit(std::int64_t value, const char* name)
{
    // No validator or length limit is set: other text than a number can be typed, and CheckNumber
    // judges it on OK.
    auto* e = new QLineEdit(QString::number(value));
    e->setObjectName(name);
    return e;
}

QCheckBox* Check(const char* label, bool on, const char* name)
{
    auto* c = new QCheckBox(label);
    c->setChecked(on);
    c->setObjectName(name);
    return c;
}

}  // namespace

CUserSettingsDialog::CUserSettingsDialog(IOperator& op, const UserSheetValues& values, QWidget* parent)
    : QDialog(parent), m_op(op), m_values(values), m_pages(new QTabWidget(this))
{
    setWindowTitle("User Settings");
    // Every tab shows whole: the sheet is as wide as its tab row.
    m_pages->setUsesScrollButtons(false);
    // The page functions create the widgets that accept() and Values() read, so all of them must
    // run here.
    m_pages->addTab(ConnectionPage(), "Connection");
    m_pages->addTab(FileLimitsPage(), "File Limits");
    m_pages->addTab(AccountingPage(), "Accounting");
    m_message = TextPage(values.message, UserLimits::Message);
    m_message->setObjectName("message");
    m_pages->addTab(m_message, "Login Message");
    m_notes = TextPage(values.notes, UserLimits::Notes);
    m_notes->setObjectName("notes");
    m_pages->addTab(m_notes, "   Notes     ");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so OK runs this class's checks even though QDialog's is named.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
}

QWidget* CUserSettingsDialog::ConnectionPage()
{
    // Widgets are made without a parent; the layouts and addTab take them over, and the dialog
    // deletes them in the end.
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    m_login = Edit(m_values.login, UserLimits::Login, "login");
    form->addRow("&Login", m_login);
    m_password = new CPasswordEdit(ToQString(m_values.password), ToQString(PasswordPlaceholder()));
    // 15 is also the placeholder's length. A lower limit would cut the placeholder, and
    // PasswordToStore would then take the rest for a new password and hash it.
    m_password->setMaxLength(UserLimits::Password);
    m_password->setObjectName("password");
    form->addRow("&Pass", m_password);
    m_group = new QComboBox;
    m_group->setObjectName("group");
    for (const GroupChoice& g : m_values.groups)
        m_group->addItem(ToQString(g.name), g.id);
    // An index of -1 leaves the box without a choice, and Values() hands that back as -1.
    m_group->setCurrentIndex(m_values.groupIndex);
    form->addRow("&Group", m_group);
    auto* lastOn = new QLabel(ToQString(m_values.lastOn));
    lastOn->setObjectName("lastOn");
    form->addRow("Last On:", lastOn);
    m_maxUsers = new QSpinBox;
    m_maxUsers->setObjectName("maxUsers");
    // The spin box holds its value within 0 to 255, so accept() needs no check; a stored 300 would
    // show as 255.
    m_maxUsers->setRange(0, static_cast<int>(UserLimits::MaxUsers));
    m_maxUsers->setValue(m_values.maxUsers);
    form->addRow("&Maximum Logins", m_maxUsers);
    m_locked = Check("&Account Locked", m_values.locked, "locked");
    form->addRow(m_locked);
    m_startDir = Edit(m_values.startDirectory, UserLimits::StartDirectory, "startDirectory");
    form->addRow("Starting &Dir:", m_startDir);
    return page;
}

QWidget* CUserSettingsDialog::FileLimitsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* records = new QGroupBox("File Records");
    auto* recordsForm = new QFormLayout(records);
    // Shown as it came in, even when outside the allowed range; accept() then has the operator
    // correct it.
    m_uploads = NumberEdit(m_values.uploads, "uploads");
    recordsForm->addRow("&Uploads", m_uploads);
    m_downloads = NumberEdit(m_values.downloads, "downloads");
    recordsForm->addRow("&Downloads", m_downloads);
    layout->addWidget(records);
    auto* security = new QGroupBox("File Security");
    auto* securityLayout = new QVBoxLayout(security);
    m_deleteOwn = Check("Can D&elete Own", m_values.deleteOwn, "deleteOwn");
    m_overwriteOwn = Check("Can &Overwrite Own", m_values.overwriteOwn, "overwriteOwn");
    m_renameOwn = Check("Can &Rename Own", m_values.renameOwn, "renameOwn");
    for (QCheckBox* c : {m_deleteOwn, m_overwriteOwn, m_renameOwn})
        securityLayout->addWidget(c);
    layout->addWidget(security);
    auto* form = new QFormLayout;
    m_ratio = NumberEdit(m_values.ratio, "ratio");
    form->addRow("Session &Ratio", m_ratio);
    m_spaceLimit = NumberEdit(m_values.spaceLimit, "spaceLimit");
    auto* space = new QHBoxLayout;
    space->addWidget(m_spaceLimit);
    space->addWidget(new QLabel("K"));
    // A row of a layout gets a plain label, which would show the "&" as it is.
    auto* spaceLabel = new QLabel("&Space Limit");
    spaceLabel->setBuddy(m_spaceLimit);
    form->addRow(spaceLabel, space);
    layout->addLayout(form);
    return page;
}

QWidget* CUserSettingsDialog::AccountingPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // The fields of this page are only limited in length; none of them is checked on OK.
    m_name = Edit(m_values.name, UserLimits::Name, "name");
    form->addRow("&Name", m_name);
    m_address1 = Edit(m_values.address1, UserLimits::Address, "address1");
    m_address2 = Edit(m_values.address2, UserLimits::Address, "address2");
    form->addRow("&Addr", m_address1);
    form->addRow("", m_address2);
    m_city = Edit(m_values.city, UserLimits::City, "city");
    form->addRow("City", m_city);
    m_state = Edit(m_values.state, UserLimits::State, "state");
    form->addRow("St", m_state);
    m_postal = Edit(m_values.postal, UserLimits::Postal, "postal");
    form->addRow("Postal", m_postal);
    m_country = Edit(m_values.country, UserLimits::Country, "country");
    form->addRow("Country", m_country);
    auto* phones = new QGroupBox("&Phone Numbers");
    auto* phoneForm = new QFormLayout(phones);
    m_phoneHome = Edit(m_values.phoneHome, UserLimits::Phone, "phoneHome");
    phoneForm->addRow("&Home", m_phoneHome);
    m_phoneWork = Edit(m_values.phoneWork, UserLimits::Phone, "phoneWork");
    phoneForm->addRow("&Work", m_phoneWork);
    m_phoneFax = Edit(m_values.phoneFax, UserLimits::Phone, "phoneFax");
    phoneForm->addRow("&Fax", m_phoneFax);
    form->addRow(phones);
    m_email = Edit(m_values.email, UserLimits::Email, "email");
    form->addRow("&E-mail", m_email);
    return page;
}

QPlainTextEdit* CUserSettingsDialog::TextPage(const std::string& text, int limit)
{
    auto* edit = new CLimitedTextEdit(limit);
    edit->setPlainText(ToQString(text));
    return edit;
}

// True when the field holds a whole number from 0 to `hi`. Otherwise tells the operator the range
// and selects the text for retyping: "101" with a `hi` of 100 gives the message for 0 to 100.
bool CUserSettingsDialog::CheckNumber(QLineEdit* field, std::int64_t hi, int page)
{
    if (ParseWholeNumber(FromQString(field->text()), 0, hi))
        return true;
    m_op.Tell(RangeMessage(0, hi), OperatorIcon::Warning);
    // The page comes up first: a field on a hidden tab cannot take the keyboard focus yet.
    m_pages->setCurrentIndex(page);
    field->setFocus();
    field->selectAll();
    return false;
}

void CUserSettingsDialog::accept()
{
    // The sheet stays open on the page whose field is refused.
    if (m_login->text().isEmpty()) {
        m_op.Tell(kBlankEntry, OperatorIcon::Warning);
        m_pages->setCurrentIndex(Connection);
        m_login->setFocus();
        return;
    }
    // The || stops at the first refusal, so the operator gets one message at a time and the focus
    // stays on that field.
    if (!CheckNumber(m_uploads, UserLimits::Unsigned, FileLimits) ||
        !CheckNumber(m_downloads, UserLimits::Unsigned, FileLimits) ||
        !CheckNumber(m_ratio, UserLimits::Ratio, FileLimits) ||
        !CheckNumber(m_spaceLimit, UserLimits::Unsigned, FileLimits))
        return;
    // Reached only when everything passed; this closes the dialog with Accepted, the result Show
    // tests for.
    QDialog::accept();
}

UserSheetValues CUserSettingsDialog::Values() const
{
    // Starts from the values that came in, so what no widget edits is kept: the group list in
    // particular, which EditUserRecord indexes with groupIndex.
    UserSheetValues v = m_values;
    auto number = [](QLineEdit* e, std::int64_t hi) {
        // After accept() the same text and limits have already parsed, so the 0 stands in only
        // when Values() is called without that check.
        return ParseWholeNumber(FromQString(e->text()), 0, hi).value_or(0);
    };
    v.login = FromQString(m_login->text());
    v.password = FromQString(m_password->text());
    v.groupIndex = m_group->currentIndex();
    v.maxUsers = m_maxUsers->value();
    v.locked = m_locked->isChecked();
    v.startDirectory = FromQString(m_startDir->text());
    // The limit of 2147483647 fits both this unsigned type and the signed 32-bit column that
    // EditUserRecord writes it to.
    v.uploads = static_cast<std::uint32_t>(number(m_uploads, UserLimits::Unsigned));
    v.downloads = static_cast<std::uint32_t>(number(m_downloads, UserLimits::Unsigned));
    v.deleteOwn = m_deleteOwn->isChecked();
    v.overwriteOwn = m_overwriteOwn->isChecked();
    v.renameOwn = m_renameOwn->isChecked();
    v.ratio = static_cast<int>(number(m_ratio, UserLimits::Ratio));
    v.spaceLimit = static_cast<std::uint32_t>(number(m_spaceLimit, UserLimits::Unsigned));
    v.name = FromQString(m_name->text());
    v.address1 = FromQString(m_address1->text());
    v.address2 = FromQString(m_address2->text());
    v.city = FromQString(m_city->text());
    v.state = FromQString(m_state->text());
    v.postal = FromQString(m_postal->text());
    v.country = FromQString(m_country->text());
    v.phoneHome = FromQString(m_phoneHome->text());
    v.phoneWork = FromQString(m_phoneWork->text());
    v.phoneFax = FromQString(m_phoneFax->text());
    v.email = FromQString(m_email->text());
    v.message = FromQString(m_message->toPlainText());
    v.notes = FromQString(m_notes->toPlainText());
    return v;
}

std::optional<UserSheetValues> CUserSettings::Show(const UserSheetValues& values)
{
    CUserSettingsDialog dialog(m_op, values, m_parent);
    // Cancel gives nothing, which EditUserRecord takes as no edit. The dialog is a local, so its
    // values are copied out before it goes.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Values();
}
