// Classes, destructuring, generators, async, enums and namespaces: the
// printed program must behave exactly like the source.
enum Color { Red, Green = 5, Blue }
namespace Geometry {
  export const unit = 2;
  export function area(w: number, h: number): number { return w * h * unit; }
}
interface Shape { name: string }
class Box implements Shape {
  name: string = "box";
  #secret = 7;
  static count = 0;
  constructor(public w: number, private h: number) { Box.count++; }
  get area(): number { return Geometry.area(this.w, this.h); }
  reveal() { return this.#secret; }
}
function* range(n: number) { for (let i = 0; i < n; i++) yield i; }
async function later<T>(v: T): Promise<T> { return await Promise.resolve(v); }
const { a, b: [c, , d = 4], ...rest } = { a: 1, b: [2, 3], e: 5, f: 6 };
const box = new Box(3, 4);
const out: string[] = [];
out.push(`${Color.Red} ${Color.Green} ${Color.Blue} ${Color[6]}`);
out.push(String(box.area), String(box.reveal()), String(Box.count), box.name);
out.push([...range(4)].join(","), String(a + c + d), JSON.stringify(rest));
out.push(String(2 ** -1), String((-2) ** 2), String(0.1 + 0.2), String(1e21), String(-0 === 0));
const label = (x: unknown) => (typeof x === "string" ? `s:${x}` : x ?? "none");
out.push(String(label("q")), String(label(null)), String(label(0)));
out.push('it\'s "quoted"', "tab\there", "\u2028".length.toString(), 'back\\slash');
later(42).then((v) => { out.push(String(v)); console.log(out.join("\n")); });
