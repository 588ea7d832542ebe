# Turns the --help text of sheetwright-cli into its manual page (mode=man) or its bash
# completion (mode=bash), so that both always list the options the program really has.
#
#   sheetwright-cli --help | awk -v mode=man -v template=sheetwright-cli.1.in \
#       -v version=0.1.0 -v date=2025-01-31 -f cli-help.awk > sheetwright-cli.1
#   sheetwright-cli --help | awk -v mode=bash -f cli-help.awk > sheetwright-cli
#
# The help text, as CLI11 writes it: a description, a "Usage: ..." line, then groups headed by a
# line such as "Options:", each holding entries. An entry starts two blanks in with its names
# and what it takes ("-s,--scope TEXT:{entire,active,block}=entire"), padded to 30 columns;
# its description starts in column 31, on the same line or, when the names are longer, on the
# next. A description that goes on over several lines keeps to column 31.
#
# The man template is a roff page whose lines @OPTIONS@ and @DESCRIPTION@ are replaced by the
# entries and the help's description; @VERSION@, @DATE@ and @SAMPLES@ (the samples folder)
# anywhere are replaced too.

function trim(s) {
    sub(/^[ \t]+/, "", s)
    sub(/[ \t]+$/, "", s)
    return s
}

# Text for roff: backslashes and hyphens escaped, and a line that would start with a control
# character made safe.
function roff(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    if (s ~ /^[.']/)
        s = "\\&" s
    return s
}

# True when line i starts an entry.
function is_entry(i) {
    return lines[i] ~ /^  [^ ]/
}

# True when line i carries on a description (blank up to column 31).
function is_continuation(i) {
    return i <= count && substr(lines[i], 1, 30) ~ /^ +$/ && substr(lines[i], 31, 1) != " " &&
           length(lines[i]) > 30
}

# Splits the entries into heads[], descriptions[] and groups[]; the description, usage and
# groups of the help into intro, usage and group_names[].
function parse(    i, line, head, text, in_body) {
    entries = 0
    groups_seen = 0
    intro = ""
    usage = ""
    current = ""
    in_body = 0
    for (i = 1; i <= count; i++) {
        line = lines[i]
        if (line ~ /^Usage: /) {
            usage = substr(line, 8)
            in_body = 1
            continue
        }
        if (!in_body) {
            if (trim(line) != "")
                intro = intro (intro == "" ? "" : " ") trim(line)
            continue
        }
        if (line ~ /^[^ ].*:$/) {
            current = substr(line, 1, length(line) - 1)
            group_names[++groups_seen] = current
            continue
        }
        if (!is_entry(i))
            continue
        # The head fills columns 1 to 30 when the description follows on the same line: then
        # column 30 is a blank and column 31 is not. A head that is itself longer than 29
        # characters ends the line, and its description starts on the next.
        head = line
        text = ""
        if (length(line) > 30 && substr(line, 30, 1) == " " && substr(line, 31, 1) != " " &&
            (substr(line, 29, 1) == " " || !is_continuation(i + 1))) {
            head = substr(line, 1, 30)
            text = substr(line, 31)
        }
        while (is_continuation(i + 1)) {
            i++
            text = text (text == "" ? "" : " ") trim(lines[i])
        }
        entries++
        heads[entries] = trim(head)
        descriptions[entries] = trim(text)
        groups[entries] = current
    }
}

# The head's names ("-s,--scope" gives "-s" and "--scope") into names[]; returns how many, and
# leaves what the entry takes ("TEXT:{entire,active,block}=entire") in argument.
function split_head(head,    first, n, i, pieces) {
    first = index(head, " ")
    argument = first ? trim(substr(head, first + 1)) : ""
    n = split(first ? substr(head, 1, first - 1) : head, pieces, ",")
    for (i = 1; i <= n; i++)
        names[i] = pieces[i]
    return n
}

function man_entry(e,    n, i, out, type) {
    n = split_head(heads[e])
    out = ""
    for (i = 1; i <= n; i++) {
        if (names[i] ~ /^-/)
            out = out (i > 1 ? ", " : "") "\\fB" roff(names[i]) "\\fR"
        else
            out = out (i > 1 ? ", " : "") "\\fI" roff(names[i]) "\\fR"
    }
    if (argument != "") {
        # The kind of value in italics, the choices and default as written.
        type = argument
        sub(/[:=].*/, "", type)
        out = out " \\fI" roff(type) "\\fR" roff(substr(argument, length(type) + 1))
    }
    print ".TP"
    print out
    if (descriptions[e] != "")
        print roff(descriptions[e])
}

function man_section(name) {
    if (name == "Positionals")
        return "ARGUMENTS"
    return toupper(name)
}

function write_man(    line, g, e) {
    while ((getline line < template) > 0) {
        gsub(/@VERSION@/, version, line)
        gsub(/@DATE@/, date, line)
        gsub(/@SAMPLES@/, samples, line)
        if (line == "@DESCRIPTION@") {
            print roff(intro)
        } else if (line == "@OPTIONS@") {
            for (g = 1; g <= groups_seen; g++) {
                print ".SH " man_section(group_names[g])
                for (e = 1; e <= entries; e++)
                    if (groups[e] == group_names[g])
                        man_entry(e)
            }
        } else {
            print line
        }
    }
    close(template)
}

function quote_words(s) {
    return "'" s "'"
}

function write_bash(    e, n, i, pattern, all, choices, numbers, texts) {
    print "# bash completion for sheetwright-cli, made from its --help when it was built."
    print "_sheetwright_cli()"
    print "{"
    print "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"\""
    print "    ((COMP_CWORD > 0)) && prev=\"${COMP_WORDS[COMP_CWORD - 1]}\""
    print "    # --option=value: bash splits it at the \"=\"."
    print "    if [[ $cur == = ]]; then"
    print "        cur=\"\""
    print "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then"
    print "        prev=\"${COMP_WORDS[COMP_CWORD - 2]}\""
    print "    fi"
    print "    COMPREPLY=()"
    print "    case $prev in"
    all = ""
    for (e = 1; e <= entries; e++) {
        n = split_head(heads[e])
        if (names[1] !~ /^-/)
            continue
        pattern = ""
        for (i = 1; i <= n; i++) {
            pattern = pattern (i > 1 ? "|" : "") names[i]
            all = all (all == "" ? "" : " ") names[i]
        }
        if (argument == "")
            continue
        if (match(argument, /:\{[^}]*\}/)) {
            choices = substr(argument, RSTART + 2, RLENGTH - 3)
            gsub(/,/, " ", choices)
            print "    " pattern ")"
            print "        COMPREPLY=($(compgen -W " quote_words(choices) " -- \"$cur\"))"
            print "        return ;;"
        } else if (argument ~ /^(INT|UINT|FLOAT|NUMBER)/) {
            numbers = numbers (numbers == "" ? "" : "|") pattern
        } else {
            texts = texts (texts == "" ? "" : "|") pattern
        }
    }
    if (numbers != "") {
        print "    " numbers ")"
        print "        # A number: nothing to offer."
        print "        compopt +o default 2>/dev/null"
        print "        return ;;"
    }
    if (texts != "") {
        print "    " texts ")"
        print "        # Any other text: file names, as bash offers them by itself."
        print "        return ;;"
    }
    print "    esac"
    print "    if [[ $cur == -* ]]; then"
    print "        COMPREPLY=($(compgen -W " quote_words(all) " -- \"$cur\"))"
    print "    fi"
    print "    # Otherwise workbook files, as bash offers them by itself."
    print "}"
    print "complete -o default -F _sheetwright_cli sheetwright-cli"
}

{ lines[++count] = $0 }

END {
    parse()
    if (entries == 0) {
        print "cli-help.awk: no options found in the help text" > "/dev/stderr"
        exit 1
    }
    if (mode == "man")
        write_man()
    else if (mode == "bash")
        write_bash()
    else {
        print "cli-help.awk: mode must be man or bash" > "/dev/stderr"
        exit 1
    }
}
