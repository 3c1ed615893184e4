/*
 * Supplies the POSIX usage and help words to the option reader and the answer functions that the
 * platforms share. Arguments go in through readOptions, and an answer goes out through
 * deliverAnswer, which gives back the exit status. The functions here hold no option rules of
 * their own.
 */
#include "posix/login/command_options.h"

#include <string_view>
#include <vector>

namespace svmenu {

namespace {

// The pieces fill HelpWords by position, so their order matters. Neighbouring literals join into
// one piece and only a comma ends it: a comma lost or added would shift each later text into
// another place of the help.
constexpr HelpWords helpWords{
    usageLine,
    "C:\\SAVANTOR. It needs a terminal of at least 80 columns and 25 rows.\n",
    "Every other key is ignored. While a job runs, Ctrl+C and Ctrl+\\ go to the job.\n",
    "  --check [ACCOUNT]\n"
    "                    check the set-up without running anything: one line per\n"
    "                    item (ok:, warning:, fault:); status 0 with no fault, 1\n"
    "                    with one. ACCOUNT (root only): what a login of ACCOUNT\n"
    "                    meets, checked with its rights. The last step before an\n"
    "                    operator logs in.\n",
    "A timer for systemd is svmenu-job@.timer (systemctl enable --now\n"
    "svmenu-job@daily.timer).\n",
    "Environment:\n"
    "  SVMENU_DRIVE_C  the host directory that is drive C: (unset or empty: /)\n"
    "  COMSPEC         the command interpreter for the jobs (unset: the svcmd\n"
    "                  beside svmenu)\n"
    "  TERM            the terminal type\n"
    "  PATH            where svcmd looks for the tool's programs after the\n"
    "                  current directory\n"
    "Where the environment names none, SVMENU_DRIVE_C, COMSPEC and PATH come\n"
    "from /etc/svmenu.conf. For an account whose login shell is svmenu, however\n"
    "it is started (su, runuser, ssh), only from there, and a job runs only\n"
    "files the account cannot change.\n",
    "The manual: man svmenu (and man svcmd for the interpreter).\n",
};

}  // namespace

const HelpWords& posixHelpWords() { return helpWords; }

OptionsAnswer usageError(std::string_view message) { return usageErrorAnswer(message, usageLine); }

ProgramOptions readOptions(int argc, char* const argv[]) {
  std::vector<std::string_view> words;
  // Starts at 1 to leave out the program's name, and stops at a null pointer even if argc promises
  // more. The views refer to argv's own text.
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) words.emplace_back(argv[i]);
  return readProgramOptions(words, helpWords);
}

int deliverAnswer(const OptionsAnswer& answer) { return deliverProgramAnswer(answer); }

}  // namespace svmenu
