#include "gui/batch/batch_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "core/batch/output_formats.h"
#include "gui/batch/design_scale.h"

namespace marquetta {

TForm1::TForm1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Batch settings"));
    setModal(true);
    setFixedSize(DesignScaled(this, 241), DesignScaled(this, 178));

    const auto place = [this](QWidget* control, int left, int top) {
        control->move(DesignScaled(this, left), DesignScaled(this, top));
    };

    Label1 = new QLabel(QStringLiteral("Save result images as:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, 8, 16);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->addItems(BatchDialogItems());
    ComboBox1->setFixedWidth(DesignScaled(this, 73));
    place(ComboBox1, 160, 8);
    Label1->setBuddy(ComboBox1);

    CheckBox1 = new QCheckBox(QStringLiteral("Random watermarmark placing"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    place(CheckBox1, 8, 48);

    CheckBox2 = new QCheckBox(QStringLiteral("Make backup"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    place(CheckBox2, 8, 80);

    CheckBox3 = new QCheckBox(QStringLiteral("Keep metadata"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setChecked(true);
    place(CheckBox3, 8, 112);

    Button1 = new QPushButton(QStringLiteral("Apply"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(DesignScaled(this, 8), DesignScaled(this, 144), DesignScaled(this, 225),
                         DesignScaled(this, 25));
    Button1->setDefault(true);

    for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(ComboBox1),
                             static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2),
                             static_cast<QWidget*>(CheckBox3)})
        control->adjustSize();
    setTabOrder(ComboBox1, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, CheckBox3);
    setTabOrder(CheckBox3, Button1);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    FormCreate();
}

void TForm1::FormCreate() {
    ComboBox1->setCurrentIndex(0);
}

void TForm1::Button1Click() {
    close();
}

int TForm1::FormatIndex() const {
    return ComboBox1->currentIndex();
}

bool TForm1::RandomPlacement() const {
    return CheckBox1->isChecked();
}

bool TForm1::MakeBackup() const {
    return CheckBox2->isChecked();
}

bool TForm1::KeepMetadata() const {
    return CheckBox3->isChecked();
}

}  // namespace marquetta
