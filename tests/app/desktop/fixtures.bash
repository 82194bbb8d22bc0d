# Declarations the scenarios open, written into the scenario's folder.

# declaration NAME TAXPAYER PERIOD RECORD...: a small declaration with one
# "<Record .../>" line per RECORD, CR LF line breaks and GBK names.
declaration() {
  local name=$1 taxpayer=$2 period=$3
  shift 3
  {
    declaration_head "$taxpayer" "$period" $#
    local record
    for record; do printf '<Record FPDM="%s" MC="\xC9\xCC\xC6\xB7"/>\r\n' "$record"; done
    declaration_tail
  } >"$folder/$name"
}

# long_line_declaration NAME RECORDS [FIRST]: a declaration whose RECORDS
# records (40 bytes each, numbered from FIRST or 1, so that none repeats
# another and the save has nothing to ask) stand on one line after the
# "<Records>" line, the sixth.
long_line_declaration() {
  local name=$1 records=$2 first=${3:-1}
  {
    declaration_head 123456789012345 201901 "$records"
    seq -f '<Record FPDM="%010.0f" JE="1000.00"/>' "$first" $((first + records - 1)) | tr -d '\n'
    printf '\r\n'
    declaration_tail
  } >"$folder/$name"
}

declaration_head() {
  printf '<?xml version="1.0" encoding="GBK"?>\r\n<Root>\r\n'
  printf '<TAXPAYER SWSBH="%s" NSRMC="\xB9\xAB\xCB\xBE">\r\n' "$1"
  printf '<SCHEMA NAME="HGJKS" CHSNAME="\xC3\xFB\xB3\xC6" SSSQ="%s" CRC="0"/>\r\n' "$2"
  printf '<Head RECORDCOUNT="%s" CJLX="1"/>\r\n<Records>\r\n' "$3"
}

declaration_tail() { printf '</Records>\r\n</TAXPAYER>\r\n</Root>\r\n'; }

# The declarations most scenarios merge: a and b of one taxpayer, schema and
# period, and c of another period.
three_declarations() {
  declaration a.xml 123456789012345 201901 1001 1002
  declaration b.xml 123456789012345 201901 2001
  declaration c.xml 123456789012345 201902 3001
}

# payment_declaration NAME AMOUNT...: a declaration of customs payment books
# 420200000000000001, ...02 and so on, one record each, declaring AMOUNT...
payment_declaration() {
  local name=$1 book=420200000000000000
  shift
  {
    declaration_head 123456789012345 201901 $#
    local amount
    for amount; do printf '<Record JKSHM="%s" JE="%s"/>\r\n' $((++book)) "$amount"; done
    declaration_tail
  } >"$folder/$name"
}

# words_declaration NAME: a.xml's declaration after two lines to click in,
# each starting with a word: letters and digits, then Chinese.
words_declaration() {
  declaration "$1" 123456789012345 201901 1001 1002
  {
    printf 'FPDM1001 x\r\n\xC3\xFB\xB3\xC6\xD6\xD0\xCE\xC4\xA3\xACz\r\n'
    cat "$folder/$1"
  } >"$scratch/words"
  mv "$scratch/words" "$folder/$1"
}

# note_declaration NAME: a declaration with a line of bytes that are not GBK
# (0x81 0x30, 0xFF) before a Chinese character, the seventh line.
note_declaration() {
  {
    declaration_head 123456789012345 201901 1
    printf '<NOTE>\x81\x30\xFF\xD6\xD0</NOTE>\r\n'
    printf '<Record FPDM="1001" MC="\xC9\xCC\xC6\xB7"/>\r\n'
    declaration_tail
  } >"$folder/$1"
}
