//! Proc macros that the end-to-end tests run beside the derive, to hand it tokens with spans
//! that no `macro_rules!` macro makes.

use proc_macro::{Delimiter, Group, Spacing, Span, TokenStream, TokenTree};

/// Gives the name of every field of the braced struct it is put on the span
/// `Span::mixed_site()`, as a proc macro that generates the fields would: a local binding made
/// with such a name is visible only to code that carries the same hygiene.
#[proc_macro_attribute]
pub fn mixed_site_fields(_args: TokenStream, item: TokenStream) -> TokenStream {
    item.into_iter()
        .map(|tree| match tree {
            TokenTree::Group(g) if g.delimiter() == Delimiter::Brace => {
                let mut body = Group::new(Delimiter::Brace, respan_field_names(g.stream()));
                body.set_span(g.span());
                TokenTree::Group(body)
            }
            other => other,
        })
        .collect()
}

/// The identifiers that stand right before a lone `:` at the top level of a struct body: the
/// field names (a path's `::` is a joint `:` first).
fn respan_field_names(body: TokenStream) -> TokenStream {
    let mut trees: Vec<TokenTree> = body.into_iter().collect();
    for i in 1..trees.len() {
        let colon = matches!(&trees[i], TokenTree::Punct(p) if p.as_char() == ':'
            && p.spacing() == Spacing::Alone);
        if let (true, TokenTree::Ident(name)) = (colon, &mut trees[i - 1]) {
            name.set_span(Span::mixed_site());
        }
    }
    trees.into_iter().collect()
}
