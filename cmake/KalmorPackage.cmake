# The Debian package, made by CPack from the install rules:
#   cpack --config build/CPackConfig.cmake   (scripts/package.sh builds first)
# The runtime dependencies on the distribution's libraries are computed by dpkg-shlibdeps
# from the programs; what they load at run time without linking it is declared here.

# Installing must not build every test program first: the package needs only the
# programs and the desktop files, which scripts/package.sh builds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalmor)
set(CPACK_PACKAGE_VENDOR Plenvia)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(KALMOR_PACKAGE_MAINTAINER "Plenvia Brasil <suporte@plenvia.com.br>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${KALMOR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KALMOR - Obrigações por Estabelecimento")
set(CPACK_PACKAGE_DESCRIPTION
    "Programa do conjunto fiscal Plenvia que mantém, para cada estabelecimento de uma
empresa, a lista das obrigações fiscais que se aplicam a ele. Traz o comando de
administração kalmor-db e o atalho de menu kalmor-demo, que abre o programa num
banco de demonstração criado para cada usuário.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its Brazilian Portuguese translations at start-up, and the programs load the
# PostgreSQL and directory clients when first needed; the text editor of the support
# report opens through the desktop's default application.
set(depends qt6-translations-l10n ${KALMOR_LIBPQ_PACKAGE} ${KALMOR_LDAP_PACKAGE})
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

include(CPack)
