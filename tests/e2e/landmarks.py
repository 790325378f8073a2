"""Texts that mark where the programs are, said once for every end-to-end test: each is
(column, row, text) as Session.wait_text takes it, `wait_text(*MAIN_MENU)`."""

# PWK.EXE's start: the notice, the welcome screen, the main menu.
NOTICE_PROMPT = (29, 22, "<Enter> to continue > ")
WELCOME_PROMPT = (57, 25, "Hit <ENTER> to cont...")
MAIN_MENU = (34, 6, "\u2561 MAIN MENU \u255e")

# The collection menus' titles.
MENU_TITLE = (32, 2, "Compact Disc Collection ")
ALBUM_MENU_TITLE = (32, 2, "Album Collection ")

# Data entry.
FORM_TITLE = (30, 2, " Data Entry Screen")
ARTIST_PROMPT = (7, 11, "Enter Artists name > ")
TITLE_PROMPT = (7, 12, "Enter Title > ")
CHOICE_BAR = (3, 24, "Save  Esc = Abort ")
NEXT_PROMPT = (3, 24, "Esc = Exit    any key for another entry... ")

# The view.
PAGE_PROMPT = (3, 24, "Escape = Exit  Continue")
END_PROMPT = (55, 24, "Hit Esc to Exit...")

# The search.
SEARCH_PROMPT = (12, 11, "Search Parameter:---> ")

# The edit screen and what its saves say.
EDIT_TITLE = (35, 2, "Edit Screen")
SAVED = (26, 8, "<< Changes have been Saved >>")
DELETED = (26, 8, "<< Deletions have been Saved >>")
REFUSED = (8, 8, "This collection was changed in another window: nothing was saved.")
