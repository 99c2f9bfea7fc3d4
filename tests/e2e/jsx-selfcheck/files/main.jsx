// JSX through the automatic runtime: the fixture's react/jsx-dev-runtime
// serialises elements, so the printed program's trees can be read as text.
function Item({ label }) { return <li class="item">{label}</li>; }
const items = ["a", "b&c", 'say "hi"'];
const rest = { id: "x", "data-n": 2 };
console.log(<ul {...rest} title='it&apos;s'>{items.map((label) => <Item key={label} label={label} />)}</ul>);
console.log(<>text &amp; more   spaced
    lines {1 + 2}<br /></>);
console.log(<div a="back\slash" b={`t${1}`} c>{"{braces}"}</div>);
console.log(<p>&lt;&#65;&#x42;&gt; &copy;  </p>);
