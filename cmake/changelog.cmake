# SPDX-License-Identifier: MIT
# write_changelog(NEWS NAME BY DATE OUTPUT) writes OUTPUT, the Debian
# changelog of the package NAME: the latest release in the news NEWS,
# signed by BY on DATE (in RFC 2822 form). A heading with no day, as one of
# a version not yet released, is passed over. The release's section
# "### For contributors", the tree's own changes, is left out, as users of
# the package do not meet them. Where nothing else is left, the entry says
# so in an item of its own, as an entry with no item is not one.
function(write_changelog news name by date output)
  execute_process(COMMAND awk -v "name=${name}" -v "by=${by}" -v "date=${date}" [[
      /^## / && day { exit }
      /^## / && $3 !~ /^[(][0-9]/ { next }
      /^## / { day = substr($3, 2, 10); print name " (" $2 ") unstable; urgency=medium\n"; next }
      day && /^### / { tree = $0 ~ /^### For contributors[ \t]*$/; next }
      day && !tree && NF { sub(/^- /, "* "); print "  " $0; items++ }
      END {
        if (day && !items) print "  * No changes for users of the programs or of this package."
        print "\n -- " by "  " date
      }]]
    "${news}" OUTPUT_FILE "${output}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()
