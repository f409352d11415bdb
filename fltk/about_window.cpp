#include "fltk/about_window.h"

#include "core/about_layout.h"
#include "core/about_report.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <string>

namespace {

// Dialog units as Windows defines them: a quarter of the font's average
// character width across, an eighth of its height down.
struct DialogUnits {
    int charWidth;
    int charHeight;
};

DialogUnits measureFont()
{
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const int width = static_cast<int>(fl_width(alphabet) / 26.0 + 1.0) / 2;
    return DialogUnits {width, fl_height()};
}

int across(const DialogUnits& units, int x) { return (x * units.charWidth + 2) / 4; }

int down(const DialogUnits& units, int y) { return (y * units.charHeight + 4) / 8; }

// FLTK reads '&' as a mnemonic mark and a leading '@' as a symbol in labels.
std::string literalLabel(const char* text)
{
    std::string label;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '&' || *c == '@')
            label += *c;
        label += *c;
    }
    return label;
}

const char* reportText(const AboutReport& report, int id)
{
    switch (id) {
    case TEXT_GL_VENDOR:
        return report.glVendor;
    case TEXT_GL_RENDERER:
        return report.glRenderer;
    case TEXT_GL_VERSION:
        return report.glVersion;
    case TEXT_GL_EXTENSIONS:
        return report.glExtensions;
    case TEXT_GLU_VERSION:
        return report.gluVersion;
    case TEXT_GLU_EXTENSIONS:
        return report.gluExtensions;
    default:
        break;
    }
    const int line = id - TEXT_ERROR_FIRST;
    if (line >= 0 && line < report.errorLineCount)
        return report.errorLines[line];
    return nullptr;
}

void addGroupBox(const DialogUnits& units, const AboutControl& control)
{
    // The frame starts half a line down; its label sits on the frame's top
    // edge, over the line.
    const int x = across(units, control.x), y = down(units, control.y);
    const int width = across(units, control.width), height = down(units, control.height);
    const int half = units.charHeight / 2;
    Fl_Box* frame = new Fl_Box(FL_ENGRAVED_FRAME, x, y + half, width, height - half, nullptr);
    (void)frame;
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    const int labelWidth = static_cast<int>(fl_width(control.text)) + 4;
    Fl_Box* label = new Fl_Box(FL_FLAT_BOX, x + across(units, 4), y, labelWidth, units.charHeight, nullptr);
    label->copy_label(literalLabel(control.text).c_str());
    label->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
}

void addText(const DialogUnits& units, const AboutControl& control, const char* text)
{
    Fl_Box* box = new Fl_Box(FL_NO_BOX, across(units, control.x), down(units, control.y), across(units, control.width),
                             down(units, control.height), nullptr);
    box->copy_label(literalLabel(text).c_str());
    // Left-aligned, wrapping text; the values are cut at the control's edges,
    // while a fixed label may run a little past its box when the toolkit's
    // font is wider than the one the dialog was laid out for.
    Fl_Align clip = control.id == -1 ? 0 : FL_ALIGN_CLIP;
    box->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT | FL_ALIGN_WRAP | clip);
    // Each text carries its control's identifier, as a dialog item does, so
    // a reader can find a line by the number the layout gives it.
    box->argument(control.id);
}

void onOk(Fl_Widget* button, void*) { button->window()->hide(); }

// NOTE: FLTK 1.3 reads its options the first time a widget asks whether the
// keyboard focus is shown: when a button takes the focus, draws the focus
// box, or is clicked. The reading writes them back, to
// ~/.fltk/fltk.org/fltk.prefs in the user's home, and the viewer writes no
// file. So OK takes no focus, and instead takes the keys the focused default
// button of a Windows dialog takes: Enter as every default button does,
// and Space alone, as its keyboard focus would. A click goes the way of a
// drag, which asks nothing.
class OkButton : public Fl_Return_Button {
public:
    OkButton(int x, int y, int width, int height, const char* label) : Fl_Return_Button(x, y, width, height, label)
    {
        clear_visible_focus();
    }
    int handle(int event) override
    {
        if (event == FL_SHORTCUT && Fl::event_key() == ' ' && !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) {
            simulate_key_action();
            do_callback();
            return 1;
        }
        return Fl_Return_Button::handle(event == FL_PUSH ? FL_DRAG : event);
    }
};

void onClose(Fl_Widget* window, void*)
{
    // Escape reaches the window's callback too; it leaves the window open.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        return;
    window->hide();
}

}  // namespace

void runAboutWindow(int x, int y, bool contextCurrent)
{
    const AboutReport report = contextCurrent ? readAboutReport(glGetError) : aboutReportWithoutContext();
    const DialogUnits units = measureFont();
    Fl_Double_Window* window =
        new Fl_Double_Window(x, y, across(units, aboutDialogWidth), down(units, aboutDialogHeight), aboutCaption);
    for (int i = 0; i < aboutControlCount; ++i) {
        const AboutControl& control = aboutControls[i];
        if (control.kind == AboutControlKind::GroupBox) {
            addGroupBox(units, control);
        } else if (control.kind == AboutControlKind::Text) {
            const bool reported = control.id >= TEXT_GL_VENDOR;
            addText(units, control, reported ? reportText(report, control.id) : control.text);
        } else {
            OkButton* ok = new OkButton(across(units, control.x), down(units, control.y), across(units, control.width),
                                        down(units, control.height), control.text);
            ok->callback(onOk);
        }
    }
    window->end();
    window->set_modal();
    window->callback(onClose);
    window->show();
    // The main window goes on repainting: the loop dispatches its events.
    while (window->shown())
        Fl::wait();
    delete window;
}
