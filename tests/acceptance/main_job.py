#!/usr/bin/env python3
"""Acceptance run of the built program, started as the suite's menu starts it, on a fresh demo
database, under a real X server with a window manager, driven from outside through the
accessibility bus and the keyboard, as a person does:

  criterion -> pick list -> choose an establishment -> add an obligation by its code -> save
  -> add one by Ctrl+L and the pick list -> save -> delete one, answering Sim
  -> Opções: Espera curta, OK -> Sobre...: save a note -> close;

and, first, a start whose session log cannot be written, which must end in order, and a
start without /I= whose suite user logs in through the login window.

It checks what the person sees (window titles, box texts, the record indicator) and what the
database holds afterwards. Every control it touches is found by its accessible name, so this
run also checks that those controls carry one.

usage: main_job.py PROGRAM ADMIN_COMMAND
"""

import contextlib
import datetime
import os
import sqlite3
import subprocess
import sys
import tempfile

import pyatspi

from desktop import (Desktop, DesktopError, application, click, descendants, find, focus, key, press,
                     shown_value, text_of, top_windows, type_keys, unnamed_controls, wait_for, window,
                     window_titles)

MAIN_TITLE = "Obrigações por Estabelecimento"
EST_CRITERION = "Entre o critério de pesquisa para Código Interno"
EST_LIST = "Estabelecimentos de uma Empresa"
LOGIN_TITLE = " TARVISK - Plenvia Brasil"
DB_PASSWORD = "Conta1234"
USER_PASSWORD = "Usuario1"


class Check:
    def __init__(self):
        self.failures = []

    def soon(self, what, read, expected, timeout=10.0):
        """What the person sees settles after an action: waits for expected, then records what is seen."""
        try:
            wait_for(what, lambda: read() == expected, timeout)
        except DesktopError:
            pass
        self.equal(what, read(), expected)

    def equal(self, what, actual, expected):
        if actual != expected:
            self.failures.append(f"{what}: expected {expected!r}, saw {actual!r}")
        print(f"{'ok ' if actual == expected else 'BAD'} {what}: {actual!r}", flush=True)


def make_demo(admin, folder):
    path = os.path.join(folder, "demo.sqlite")
    env = dict(os.environ, KALMOR_DB_PASSWORD=DB_PASSWORD, KALMOR_USER_PASSWORD=USER_PASSWORD)
    subprocess.run([admin, "demo", path], env=env, check=True, stdout=subprocess.DEVNULL)
    return path


def choose_codes(database):
    with sqlite3.connect(database) as db:
        # An establishment the demo user may see, with a few links.
        est, = db.execute(
            "SELECT K.EST_CODIGO FROM OBR_OBR_EST K JOIN COR_SEG_ESTABELECIMENTO S"
            " ON S.EST_CODIGO = K.EST_CODIGO AND S.USU_CODIGO = 'DEMO'"
            " GROUP BY K.EST_CODIGO HAVING count(*) BETWEEN 2 AND 5 ORDER BY K.EST_CODIGO LIMIT 1").fetchone()
        free = [row[0] for row in db.execute(
            "SELECT SIGLA FROM OBR_OBRIGACAO_FISCAL O WHERE NOT EXISTS (SELECT 1 FROM OBR_OBR_EST K"
            " WHERE K.OBRFIS_ID = O.ID AND K.EST_CODIGO = ?) AND SIGLA NOT LIKE '%-%' ORDER BY SIGLA", (est,))]
    return est, free


def linked_codes(database, est):
    with sqlite3.connect(database) as db:
        return [row[0] for row in db.execute(
            "SELECT O.SIGLA FROM OBR_OBR_EST K JOIN OBR_OBRIGACAO_FISCAL O ON O.ID = K.OBRFIS_ID"
            " WHERE K.EST_CODIGO = ? ORDER BY O.SIGLA", (est,))]


def list_items(listbox):
    return [listbox.getChildAtIndex(i).name for i in range(listbox.childCount)]


def answer_box(app, title, button, check, expected_text):
    box = window(app, title)
    texts = [child.name for child in _labels(box)]
    check.equal(f"box {title!r} shows", expected_text in texts, True)
    if expected_text not in texts:
        print(f"    its texts: {texts}")
    press(find(box, pyatspi.ROLE_PUSH_BUTTON, button))
    wait_for(f"the box {title!r} to close", lambda: title not in window_titles(app))


def _labels(node):
    return [d for d in descendants(node) if d.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC)]


def criterion_then_pick(app, check, criterion_title, list_title, criterion, code):
    """What a person does to choose a row: types a criterion, OK, finds the code in the list, OK."""
    ask = window(app, criterion_title)
    check.equal(f"unnamed controls in {criterion_title!r}", unnamed_controls(ask), [])
    entry = find(ask, pyatspi.ROLE_TEXT, "Critério de pesquisa")
    focus(entry)
    key("ctrl+a")
    type_keys(criterion)
    press(find(ask, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    pick = window(app, list_title)
    check.equal(f"unnamed controls in {list_title!r}", unnamed_controls(pick), [])
    finder = find(pick, pyatspi.ROLE_TEXT, "Procurar")
    focus(finder)
    type_keys(code)
    press(find(pick, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    wait_for(f"the pick list {list_title!r} to close", lambda: list_title not in window_titles(app))


def start_program(program, home, database, log, program_folder=None, extra=(), suite_user=True):
    """Starts the program the way the suite's menu does: SEG with today's day, /U= and (unless
    the suite user is to log in through the login window) /I=."""
    env = Desktop.program_environment()
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), KALMOR_DEMO_DATABASE=database,
               KALMOR_PROGRAM_DIR=program_folder or home, KALMOR_PROFILE_DIR=os.path.join(home, "profile"))
    day = datetime.date.today().day
    command = [program, f"/SEG=SSSSS{day:02d}", f"/U=KALMOR/{DB_PASSWORD}@demo",
               *([f"/I=DEMO/{USER_PASSWORD}@0"] if suite_user else []), *extra]
    return subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)


def menu(main_window, *path):
    """Chooses an item of the menu bar with the mouse: the menu, then the item. (A menu item's
    accessible action would run the window it opens inside the accessibility call itself.)"""
    item = find(main_window, pyatspi.ROLE_MENU_ITEM, path[0])
    for name in path[1:]:
        def opened():
            click(item)
            return wait_for(f"the menu item {name!r}", lambda: next(
                (d for d in descendants(item) if d.getRole() == pyatspi.ROLE_MENU_ITEM and d.name == name
                 and d.getState().contains(pyatspi.STATE_SHOWING)), None), 3.0)
        # A click on a window that is not the active one may only activate it.
        item = wait_for(f"the menu {path[0]!r} open", opened, 15.0)
    click(item)


def options_and_notes(app, main_window, home, check):
    """A shorter hint delay chosen in the options window lands in RURE.INI; a note saved in the
    about window lands in the notes file."""
    menu(main_window, "Opções")
    options = window(app, "Opções")
    check.equal("unnamed controls in 'Opções'", unnamed_controls(options), [])
    click(find(options, pyatspi.ROLE_RADIO_BUTTON, "Espera curta"))
    press(find(options, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    wait_for("the options window to close", lambda: "Opções" not in window_titles(app))
    with open(os.path.join(home, "profile", "RURE.INI"), encoding="cp1252") as ini:
        check.equal("hint delay kept", "HintTimerDelay=250" in ini.read().splitlines(), True)

    menu(main_window, "Ajuda", "Sobre...")
    about = window(app, "Sobre KALMOR")
    click(find(about, pyatspi.ROLE_RADIO_BUTTON, "Anotações"))
    check.equal("unnamed controls in 'Sobre KALMOR'", unnamed_controls(about), [])
    focus(find(about, pyatspi.ROLE_TEXT, "Descrição curta ( Max 40 caracteres)"))
    # Plain letters: X input types letters outside the keyboard map by remapping a key for
    # each, which can race with the program under load (the accents of the file are the
    # in-process test's).
    note = "Nota de aceite 42"
    type_keys(note)
    press(find(about, pyatspi.ROLE_PUSH_BUTTON, "Gravar"))
    notes = os.path.join(home, "BUGS.TXT")
    record = f'"KALMOR","{note}","",""\r\n'.encode("cp1252")

    def saved():
        with open(notes, "rb") as f:
            return f.read()
    try:
        wait_for("the note in BUGS.TXT", lambda: os.path.exists(notes) and saved().endswith(record))
    except DesktopError:
        pass
    check.equal("note record", os.path.exists(notes) and saved().endswith(record), True)
    if os.path.exists(notes) and not saved().endswith(record):
        print(f"    BUGS.TXT holds {saved()!r}")
    press(find(about, pyatspi.ROLE_PUSH_BUTTON, "Sair"))
    wait_for("the about window to close", lambda: "Sobre KALMOR" not in window_titles(app))


@contextlib.contextmanager
def program_run(scenario, check, program, home, database, **start):
    """One start of the program for a scenario: what cannot be driven is recorded as the
    scenario's failure, with the windows then open and the program's own output; the program
    never outlives the scenario."""
    output = os.path.join(home, scenario.replace(" ", "-") + ".out")
    with open(output, "w") as log:
        process = start_program(program, home, database, log, **start)
        try:
            yield process
        except DesktopError as error:
            check.failures.append(f"{scenario}: {error}")
            try:
                for w in top_windows(application("KALMOR", 1)):
                    print(f"window {w.name!r} shows: {[label.name for label in _labels(w)]}", flush=True)
            except DesktopError:
                pass
            with open(output) as out:
                print(f"program output ({scenario}):\n" + out.read().strip(), flush=True)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


def log_that_cannot_be_written(program, home, database, check):
    """/LOG=S where the program's folder cannot be written: the failure is shown in the system
    stop window and the program ends in order, never aborting."""
    blocker = os.path.join(home, "not-a-folder")
    open(blocker, "w").close()
    with program_run("log that cannot be written", check, program, home, database,
                     program_folder=os.path.join(blocker, "kalmor"), extra=["/LOG=S"]) as process:
        app = application("KALMOR", 90)
        stop = window(app, "Parada do Sistema")
        press(find(stop, pyatspi.ROLE_PUSH_BUTTON, "Fecha"))
        process.wait(30)
        check.equal("exit status after a log that cannot be written", process.returncode, 1)


def login_through_the_login_window(program, home, database, check):
    """Without /I= the suite user logs in through the login window: code, password, Enter;
    the day's notice, Enter; then the program goes on to the main window."""
    with program_run("login window", check, program, home, database, suite_user=False) as process:
        app = application("KALMOR", 90)
        login = window(app, LOGIN_TITLE)
        check.equal("unnamed controls in the login window", unnamed_controls(login), [])
        focus(find(login, pyatspi.ROLE_TEXT, "Código"))
        type_keys("GESTOR")
        focus(find(login, pyatspi.ROLE_PASSWORD_TEXT, "Senha"))
        type_keys(USER_PASSWORD)
        key("Return")
        notice = find(login, pyatspi.ROLE_TEXT, "Aviso", timeout=30.0)
        check.equal("the day's notice shown", text_of(notice).startswith("Ambiente de demonstração"), True)
        key("Return")
        ask = window(app, EST_CRITERION)
        press(find(ask, pyatspi.ROLE_PUSH_BUTTON, "Cancela"))
        main_window = window(app, MAIN_TITLE)
        with sqlite3.connect(database) as db:
            logged = db.execute("SELECT count(*) FROM TVK_CONEXAO WHERE USU_CODIGO = 'GESTOR'").fetchone()[0]
        check.equal("connection registered for the user of the login window", logged, 1)
        menu(main_window, "Arquivo", "Sair")
        process.wait(30)
        check.equal("exit status after the login window", process.returncode, 0)


def main():
    program, admin = sys.argv[1], sys.argv[2]
    check = Check()
    with tempfile.TemporaryDirectory(prefix="kalmor-acceptance.") as home, Desktop():
        database = make_demo(admin, home)
        est, free = choose_codes(database)
        before = linked_codes(database, est)
        typed_code, picked_code = free[0], free[1]
        log_that_cannot_be_written(program, home, database, check)
        login_through_the_login_window(program, home, database, check)
        with program_run("main job", check, program, home, database) as process:
            app = application("KALMOR", 90)
            # The first activation asks at once for an establishment.
            criterion_then_pick(app, check, EST_CRITERION, EST_LIST, est[:2] + "%", est)
            main_window = window(app, MAIN_TITLE)
            check.equal("unnamed controls in the main window", unnamed_controls(main_window), [])
            obligations = find(main_window, pyatspi.ROLE_LIST, "Obrigações")
            wait_for("the establishment's obligations", lambda: list_items(obligations) == before)
            check.equal("obligations listed", list_items(obligations), before)
            check.soon("establishment shown", lambda: shown_value(main_window, "Código"), est)
            check.soon("record indicator", lambda: shown_value(main_window, "Posição do registro"),
                        f"Registro 1 de {len(before)}")

            # Adds one by typing its code.
            press(find(main_window, pyatspi.ROLE_PUSH_BUTTON, "Incluir"))
            check.soon("record indicator of a new record", lambda: shown_value(main_window, "Posição do registro"),
                        "New Record")
            code_field = find(main_window, pyatspi.ROLE_TEXT, "Sigla")
            focus(code_field)
            type_keys(typed_code.lower())
            press(find(main_window, pyatspi.ROLE_PUSH_BUTTON, "Gravar"))
            wait_for("the typed obligation saved", lambda: typed_code in linked_codes(database, est))

            # Adds one through Ctrl+L and the pick list.
            press(find(main_window, pyatspi.ROLE_PUSH_BUTTON, "Incluir"))
            focus(find(main_window, pyatspi.ROLE_TEXT, "Sigla"))
            key("ctrl+l")
            criterion_then_pick(app, check, "Entre o critério de pesquisa para Sigla", "ID",
                                picked_code, picked_code)
            wait_for("the picked code in the field", lambda: text_of(find(main_window, pyatspi.ROLE_TEXT, "Sigla")) == picked_code)
            press(find(main_window, pyatspi.ROLE_PUSH_BUTTON, "Gravar"))
            wait_for("the picked obligation saved", lambda: picked_code in linked_codes(database, est))
            expected = sorted(before + [typed_code, picked_code])
            wait_for("the list with both new codes", lambda: sorted(list_items(obligations)) == expected)
            check.soon("record indicator after saving", lambda: shown_value(main_window, "Posição do registro"),
                        f"Registro {list_items(obligations).index(picked_code) + 1} de {len(expected)}")

            # Deletes the typed one, answering the question with Sim.
            click(obligations.getChildAtIndex(list_items(obligations).index(typed_code)))
            wait_for("the chosen row in the field",
                     lambda: text_of(find(main_window, pyatspi.ROLE_TEXT, "Sigla")) == typed_code)
            press(find(main_window, pyatspi.ROLE_PUSH_BUTTON, "Excluir"))
            answer_box(app, "Pergunta", "Sim", check, "Exclui este registro do banco de dados?")
            answer_box(app, "Informação", "OK", check, "Registro excluído")
            check.equal("list afterwards", sorted(list_items(obligations)), sorted(before + [picked_code]))
            check.equal("links afterwards", linked_codes(database, est), sorted(before + [picked_code]))

            options_and_notes(app, main_window, home, check)

            # Closes the program.
            key("alt+F4")
            process.wait(30)
            check.equal("exit status", process.returncode, 0)
    if check.failures:
        print("FAILED:\n  " + "\n  ".join(check.failures))
        return 1
    print("acceptance run passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
